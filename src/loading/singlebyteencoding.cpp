/*
 * Fills expat's 256-entry table for an encoding it lacks, by putting each byte through Qt's
 * decoder alone.
 */
#include "singlebyteencoding.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

void SingleByteEncoding::install(XML_Parser parser)
{
    XML_SetUnknownEncodingHandler(parser, describe, nullptr);
}

int XMLCALL SingleByteEncoding::describe(void *, const XML_Char *name, XML_Encoding *info)
{
    QStringDecoder decoder(name, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return XML_STATUS_ERROR;
    for (int byte = 0; byte < 256; ++byte) {
        const char character = char(byte);
        const QString decoded = decoder.decode(QByteArrayView(&character, 1));
        // A byte that yields no single UTF-16 unit cannot fit the table, so the whole encoding is
        // refused.
        if (decoded.size() != 1 || decoded.at(0).isSurrogate())
            return XML_STATUS_ERROR;
        // -1 makes expat reject the byte where a document uses it.
        info->map[byte] =
            decoded.at(0) == QChar::ReplacementCharacter ? -1 : decoded.at(0).unicode();
        decoder.resetState();
    }
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}
