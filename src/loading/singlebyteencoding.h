#ifndef SINGLEBYTEENCODING_H
#define SINGLEBYTEENCODING_H

#include <expat.h>

// Expat reads UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; any other
// single-byte encoding that Qt knows is mapped byte by byte, as expat asks
// an unknown encoding handler to.
class SingleByteEncoding
{
public:
    // Installs the handler on the parser.
    static void install(XML_Parser parser);

private:
    static int XMLCALL describe(void *data, const XML_Char *name, XML_Encoding *info);
};

#endif
