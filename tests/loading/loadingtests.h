#ifndef LOADINGTESTS_H
#define LOADINGTESTS_H

// Each runs one test class of the loading tests and returns its failures.
int runMappingDataBuilderTests(int argc, char **argv);
int runXMLHandlerTests(int argc, char **argv);

#endif
