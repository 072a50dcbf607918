#ifndef RECORDINGTEXT_H
#define RECORDINGTEXT_H

#include "mappingdatabuilder.h"
#include "mappingrawdata.h"
#include "xmlhandler.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A recording written in one line per frame, for plot tests:
//   "0.5: a happy=0.2 +find_food ~lake_is_near | b fear=1"
// is the frame at time 0.5 with agent "a" (emotion happy 0.2, goal
// "find food", belief "lake is near") and agent "b". Underscores in goals
// and beliefs are spaces. Extra emotion colours come as "name=r,g,b".
inline QByteArray recordingXml(const QStringList &frames, const QStringList &colors = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvelle version=\"1.0\">\n"
                     " <geographic_bonduaries><type>2d_carthesian</type>\n"
                     "  <lower_left><x>0</x><y>0</y></lower_left>\n"
                     "  <upper_right><x>100</x><y>100</y></upper_right>\n";
    if (!colors.isEmpty()) {
        xml += "  <agent_colors>\n";
        for (const QString &color : colors) {
            const QStringList nameRgb = color.split('=');
            const QStringList rgb = nameRgb.value(1).split(',');
            xml += QStringLiteral("   <e name=\"%1\" r=\"%2\" g=\"%3\" b=\"%4\"/>\n")
                       .arg(nameRgb.value(0), rgb.value(0), rgb.value(1), rgb.value(2))
                       .toUtf8();
        }
        xml += "  </agent_colors>\n";
    }
    xml += " </geographic_bonduaries>\n <frame_set time_units=\"seg\">\n";
    for (const QString &frame : frames) {
        const qsizetype colon = frame.indexOf(':');
        xml += "  <f t=\"" + frame.left(colon).trimmed().toUtf8() + "\">\n";
        const QStringList agents = frame.mid(colon + 1).split('|', Qt::SkipEmptyParts);
        int x = 10;
        for (const QString &agentText : agents) {
            const QStringList tokens = agentText.split(' ', Qt::SkipEmptyParts);
            QByteArray emotions, goals, beliefs;
            for (const QString &token : tokens.mid(1)) {
                const QString text = token.mid(1).replace('_', ' ').toHtmlEscaped();
                if (token.startsWith('+')) {
                    goals += "<g d=\"" + text.toUtf8() + "\"/>";
                } else if (token.startsWith('~')) {
                    beliefs += "<b d=\"" + text.toUtf8() + "\"/>";
                } else {
                    const QStringList pair = token.split('=');
                    emotions += "<e n=\"" + pair.value(0).toUtf8() + "\" i=\"" +
                                pair.value(1).toUtf8() + "\"/>";
                }
            }
            xml += "   <a n=\"" + tokens.value(0).toUtf8() + "\" c=\"" + QByteArray::number(x) +
                   " 50\">";
            if (!emotions.isEmpty())
                xml += "<el>" + emotions + "</el>";
            if (!goals.isEmpty())
                xml += "<gl>" + goals + "</gl>";
            if (!beliefs.isEmpty())
                xml += "<bl>" + beliefs + "</bl>";
            xml += "</a>\n";
            x += 10;
        }
        xml += "  </f>\n";
    }
    xml += " </frame_set>\n</orvelle>\n";
    return xml;
}

// Loads such a recording through the reader and the builder, as the window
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
