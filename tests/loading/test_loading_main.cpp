#include "loadingtests.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>

#include <memory>
#include <vector>

namespace {

bool hasTestFunction(const QObject &tests, const QByteArray &argument)
{
    const qsizetype tag = argument.indexOf(':');
    const QByteArray name = tag < 0 ? argument : argument.left(tag);
    const QMetaObject *meta = tests.metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == name)
            return true;
    }
    return false;
}

} // namespace

// Runs every test class. Test function names on the command line go only to
// the class that has them, and classes with none of the named functions are
// skipped, so "test_loading builderCalls" works as with a single class.
int main(int argc, char **argv)
{
    // The reader's boxes are real widgets.
    QApplication app(argc, argv);
    std::vector<std::unique_ptr<QObject>> classes;
    classes.emplace_back(createMappingDataBuilderTests());
    classes.emplace_back(createXMLHandlerTests());
    classes.emplace_back(createNumberTextTests());
    classes.emplace_back(createRecordingLoaderTests());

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
            if (ours || !others)
                own << argument;
        }
        if (functionsNamed && !named)
            continue;
        std::vector<char *> pointers;
        for (QByteArray &argument : own)
            pointers.push_back(argument.data());
        failures += QTest::qExec(tests.get(), int(pointers.size()), pointers.data());
    }
    return failures;
}
