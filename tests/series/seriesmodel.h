#ifndef SERIESMODEL_H
#define SERIESMODEL_H

#include "mappingdatabuilder.h"
#include "mappingrawdata.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <limits>
#include <memory>

// A model built through the loader's builder from one line per frame:
//   "0.5: a@10,20 fear=0.5 hope=nan +find_exit ~door_is_open | b@0,0"
// is the frame at time 0.5 with agent "a" at (10, 20) (emotion fear 0.5,
// hope not a number, goal "find exit", belief "door is open") and agent "b"
// without emotions at (0, 0). Underscores in goals and beliefs are spaces.
// A line of only the time is a frame without agents.
inline std::unique_ptr<MappingRawData> seriesModel(const QStringList &frames,
                                                   QPointF upperRight = QPointF(10, 10),
                                                   QPointF lowerLeft = QPointF(0, 0))
{
    MappingDataBuilder builder;
    builder.setCoordinates(QStringLiteral("2d_carthesian"), lowerLeft, upperRight);
    builder.beginFrameSet(QStringLiteral("seg"));
    for (const QString &frame : frames) {
        const qsizetype colon = frame.indexOf(QLatin1Char(':'));
        builder.beginFrame(frame.left(colon).toDouble());
        const QStringList agents = frame.mid(colon + 1).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        for (const QString &agent : agents) {
            const QStringList tokens = agent.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QStringList idAndPlace = tokens.value(0).split(QLatin1Char('@'));
            builder.beginAgent(idAndPlace.value(0),
                               idAndPlace.value(1).replace(QLatin1Char(','), QLatin1Char(' ')));
            for (const QString &token : tokens.mid(1)) {
                const QString text = token.mid(1).replace(QLatin1Char('_'), QLatin1Char(' '));
                if (token.startsWith(QLatin1Char('+'))) {
                    builder.addGoal(text);
                } else if (token.startsWith(QLatin1Char('~'))) {
                    builder.addBelief(text);
                } else {
                    const QStringList pair = token.split(QLatin1Char('='));
                    const double intensity = pair.value(1) == QLatin1String("nan")
                                                 ? std::numeric_limits<double>::quiet_NaN()
                                                 : pair.value(1).toDouble();
                    builder.addEmotion(pair.value(0), intensity);
                }
            }
        }
    }
    return std::unique_ptr<MappingRawData>(builder.getMappingRawData());
}

#endif
