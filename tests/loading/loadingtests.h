#ifndef LOADINGTESTS_H
#define LOADINGTESTS_H

class QObject;

// The test classes of this program; the caller owns what it gets.
QObject *createMappingDataBuilderTests();
QObject *createXMLHandlerTests();
QObject *createNumberTextTests();
QObject *createRecordingLoaderTests();

#endif
