#include "loadingtests.h"

#include <QApplication>

// The reader's boxes are real widgets, so the tests need a QApplication.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int failures = runMappingDataBuilderTests(argc, argv);
    failures += runXMLHandlerTests(argc, argv);
    return failures;
}
