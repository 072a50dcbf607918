#ifndef RECORDINGTEXT_H
#define RECORDINGTEXT_H

#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "recordingwriter.h"
#include "xmlhandler.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Loads a recording through the reader and the builder, as the window
// does; null when it does not load cleanly.
inline std::unique_ptr<MappingRawData> loadRecording(const QByteArray &xml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("recording.xml"));
    QFile file(path);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return nullptr;
    file.close();
    MappingDataBuilder builder;
    XMLHandler reader(path);
    const bool parsed = reader.parse(&builder);
    std::unique_ptr<MappingRawData> data(builder.getMappingRawData());
    if (!parsed || !builder.getErrors().isEmpty())
        return nullptr;
    return data;
}

#endif
