/*
 * Builds recordings as XML text by joining strings, without an XML writer. The grid and frame-line
 * builders assemble the area and the frames and pass them to document() for the declaration and
 * root element. The compact builders instead give separate pieces that the caller joins in order:
 * compactStart() or growingStart(), frames, then compactEnd(). No state is kept between calls.
 */
#include "recordingwriter.h"

QByteArray RecordingWriter::document(const QByteArray &content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvelle version=\"1.0\">\n" + content +
           "</orvelle>\n";
}

QByteArray RecordingWriter::grid(int frames, int agents, const QByteArray &background)
{
    QByteArray text = "<geographic_bonduaries><type>2d_carthesian</type>"
                      "<lower_left><x>0</x><y>0</y></lower_left>"
                      "<upper_right><x>100</x><y>100</y></upper_right>";
    // A null array leaves the bg element out, while an empty but non-null one writes an empty
    // element.
    if (!background.isNull())
        text += "<bg>" + background + "</bg>";
    text += "</geographic_bonduaries>\n<frame_set time_units=\"seg\">\n";
    for (int f = 0; f < frames; ++f) {
        text += "<f t=\"" + QByteArray::number(f) + "\">";
        for (int a = 0; a < agents; ++a) {
            // The remainders keep positions within the 100 by 100 area: agent 105 in frame 230
            // stands at 5 30.
            text += "<a n=\"agent" + QByteArray::number(a) + "\" c=\"" +
                    QByteArray::number(a % 100) + " " + QByteArray::number(f % 100) +
                    "\"><el><e n=\"happy\" i=\"0.5\"/><e n=\"fear\" i=\"0.25\"/>"
                    "<e n=\"hope\" i=\"0.75\"/></el><gl><g>find food</g></gl>"
                    "<bl><b>food is near the lake</b></bl></a>";
        }
        text += "</f>\n";
    }
    return document(text + "</frame_set>\n");
}

QByteArray RecordingWriter::fromFrameLines(const QStringList &frames, const QStringList &colors)
{
    QByteArray xml = " <geographic_bonduaries><type>2d_carthesian</type>\n"
                     "  <lower_left><x>0</x><y>0</y></lower_left>\n"
                     "  <upper_right><x>100</x><y>100</y></upper_right>\n";
    if (!colors.isEmpty()) {
        xml += "  <agent_colors>\n";
        for (const QString &color : colors) {
            const QStringList nameRgb = color.split('=');
            // value() yields an empty string for a missing part, so an incomplete entry gives
            // empty attributes instead of an out-of-range access.
            const QStringList rgb = nameRgb.value(1).split(',');
            xml += QStringLiteral("   <e name=\"%1\" r=\"%2\" g=\"%3\" b=\"%4\"/>\n")
                       .arg(nameRgb.value(0), rgb.value(0), rgb.value(1), rgb.value(2))
                       .toUtf8();
        }
        xml += "  </agent_colors>\n";
    }
    xml += " </geographic_bonduaries>\n <frame_set time_units=\"seg\">\n";
    for (const QString &frame : frames) {
        // The first colon ends the time; what follows is split at the bars into agents.
        const qsizetype colon = frame.indexOf(':');
        xml += "  <f t=\"" + frame.left(colon).trimmed().toUtf8() + "\">\n";
        const QStringList agents = frame.mid(colon + 1).split('|', Qt::SkipEmptyParts);
        // The line gives no positions, so agents stand side by side at y 50, the first at x 10 and
        // each next one 10 further; an agent's place in the line decides its x in that frame.
        int x = 10;
        for (const QString &agentText : agents) {
            const QStringList tokens = agentText.split(' ', Qt::SkipEmptyParts);
            QByteArray emotions, goals, beliefs;
            for (const QString &token : tokens.mid(1)) {
                // Drops the first character as the marker, so text is meaningful for goals and
                // beliefs alone; an emotion is read from the whole token below. The token
                // ~lake_is_near becomes "lake is near".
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
            // A list without entries is left out altogether, not written as an empty element.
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
    return document(xml + " </frame_set>\n");
}

QString RecordingWriter::compactStart(const QString &lowerLeft, const QString &upperRight,
                                      const QString &extra)
{
    // Corners and extra are inserted as raw markup, without escaping.
    return QLatin1String("<orvelle version=\"1.0\"><geographic_bonduaries><type>2d_carthesian"
                         "</type><lower_left>") +
           lowerLeft + QLatin1String("</lower_left><upper_right>") + upperRight +
           QLatin1String("</upper_right>") + extra +
           QLatin1String("</geographic_bonduaries><frame_set time_units=\"seg\">");
}

QString RecordingWriter::compactEnd()
{
    return QStringLiteral("</frame_set></orvelle>");
}

QByteArray RecordingWriter::compactFrame(double time, int agents)
{
    QByteArray xml = "<f t=\"" + QByteArray::number(time) + "\">";
    for (int i = 0; i < agents; ++i)
        xml += "<a n=\"a" + QByteArray::number(i) + "\" c=\"" + QByteArray::number(i) +
               " 1\"><el><e n=\"happy\" i=\"0.5\"/></el></a>";
    return xml + "</f>";
}

QByteArray RecordingWriter::compactFrames(int first, int count, int agents)
{
    QByteArray xml;
    // Times are whole numbers from first up to first + count - 1, so a later call with first +
    // count continues the recording without a gap.
    for (int i = first; i < first + count; ++i)
        xml += compactFrame(i, agents);
    return xml;
}

QByteArray RecordingWriter::growingStart()
{
    return compactStart(QStringLiteral("<x>0</x><y>0</y>"), QStringLiteral("<x>100</x><y>100</y>"))
        .toUtf8();
}
