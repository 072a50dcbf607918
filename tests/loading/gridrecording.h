#ifndef GRIDRECORDING_H
#define GRIDRECORDING_H

#include <QByteArray>

// A clean recording of frames × agents (frame times 0, 1, 2, …), each agent
// with three emotions, a goal and a belief, so that its size grows exactly
// with the two numbers; background is the bg element's text (none when null).
inline QByteArray gridRecording(int frames, int agents, const QByteArray &background = QByteArray())
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<orvelle version=\"1.0\">\n"
                      "<geographic_bonduaries><type>2d_carthesian</type>"
                      "<lower_left><x>0</x><y>0</y></lower_left>"
                      "<upper_right><x>100</x><y>100</y></upper_right>";
    if (!background.isNull())
        text += "<bg>" + background + "</bg>";
    text += "</geographic_bonduaries>\n<frame_set time_units=\"seg\">\n";
    for (int f = 0; f < frames; ++f) {
        text += "<f t=\"" + QByteArray::number(f) + "\">";
        for (int a = 0; a < agents; ++a) {
            text += "<a n=\"agent" + QByteArray::number(a) + "\" c=\"" +
                    QByteArray::number(a % 100) + " " + QByteArray::number(f % 100) +
                    "\"><el><e n=\"happy\" i=\"0.5\"/><e n=\"fear\" i=\"0.25\"/>"
                    "<e n=\"hope\" i=\"0.75\"/></el><gl><g>find food</g></gl>"
                    "<bl><b>food is near the lake</b></bl></a>";
        }
        text += "</f>\n";
    }
    return text + "</frame_set>\n</orvelle>\n";
}

#endif
