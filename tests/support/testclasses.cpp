/*
 * Collects factories for test classes and runs the classes one after another, each with its own
 * share of the command line. Static initialisers call add() before main; run() then creates all
 * the objects, decides from their meta-objects which arguments belong to whom, and sums the
 * failures.
 */
#include "testclasses.h"

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QTest>

#include <vector>

namespace {

// Filled while statics are initialised, so it must exist before the first.
std::vector<TestClasses::Factory> &factories()
{
    static std::vector<TestClasses::Factory> registered;
    return registered;
}

bool hasTestFunction(const QObject &tests, const QByteArray &argument)
{
    // A data row may follow the function name: "grid:one alone" is looked up as "grid".
    const qsizetype tag = argument.indexOf(':');
    const QByteArray name = tag < 0 ? argument : argument.left(tag);
    const QMetaObject *meta = tests.metaObject();
    // Starting at the offset skips the inherited methods.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

} // namespace

bool TestClasses::add(Factory factory)
{
    factories().push_back(std::move(factory));
    return true;
}

int TestClasses::run(int argc, char **argv)
{
    std::vector<std::unique_ptr<QObject>> classes;
    for (const Factory &factory : factories())
        classes.push_back(factory());

    const QList<QByteArray> arguments(argv, argv + argc);
    bool functionsNamed = false;
    for (const QByteArray &argument : arguments.mid(1)) {
        for (const auto &tests : classes)
            functionsNamed = functionsNamed || hasTestFunction(*tests, argument);
    }

    int failures = 0;
    for (const auto &tests : classes) {
        QList<QByteArray> own{arguments.first()};
        bool named = false;
        for (const QByteArray &argument : arguments.mid(1)) {
            const bool ours = hasTestFunction(*tests, argument);
            bool others = false;
            for (const auto &other : classes)
                others = others || (other != tests && hasTestFunction(*other, argument));
            named = named || ours;
            // An argument that no class knows, such as an option, goes to all of them.
            if (ours || !others)
                own << argument;
        }
        if (functionsNamed && !named)
            continue;
        // Points into the buffers of own, so own must stay unchanged until qExec returns.
        std::vector<char *> pointers;
        for (QByteArray &argument : own)
            pointers.push_back(argument.data());
        failures += QTest::qExec(tests.get(), int(pointers.size()), pointers.data());
    }
    return failures;
}
