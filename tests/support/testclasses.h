#ifndef TESTCLASSES_H
#define TESTCLASSES_H

#include <QObject>

#include <functional>
#include <memory>

// The test classes of one executable, run by the shared test main in the
// order they were registered (the order of the executable's sources).
class TestClasses
{
public:
    using Factory = std::function<std::unique_ptr<QObject>()>;

    // Returns true, so that a registration can initialise a static.
    static bool add(Factory factory);

    // Runs every class. Test function names on the command line go only to
    // the class that has them, and classes with none of the named functions
    // are skipped, so "test_loading builderCalls" works as with a single
    // class. Returns the number of failed test functions.
    static int run(int argc, char **argv);
};

// Registers a test class of this executable with the shared test main.
#define ORVELLE_TEST_CLASS(Class)                                                                  \
    [[maybe_unused]] static const bool registered##Class =                                         \
        TestClasses::add([] { return std::unique_ptr<QObject>(new Class); });

#endif
