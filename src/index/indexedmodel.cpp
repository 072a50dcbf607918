/*
 * Rebuilds a compact model from an index's content: first the settings, then one frame per stored
 * time, and last the arrays and aggregates, moved out of the content.
 */
#include "indexedmodel.h"

#include "frame.h"
#include "indexcontent.h"
#include "mappingrawdata.h"

#include <utility>

std::unique_ptr<MappingRawData> IndexedModel::model(IndexContent content)
{
    auto model = std::make_unique<MappingRawData>(content.lowerLeft, content.upperRight);
    model->setBackgroundImage(content.backgroundImage);
    model->setAgentEllipseSize(content.agentEllipseSize);
    // The index keeps the table as the model held it, defaults included.
    for (auto it = content.colorTable.cbegin(); it != content.colorTable.cend(); ++it)
        model->setEmotionColor(it.key(), it.value());
    // These frames get a time but no agents.
    for (const double time : content.times)
        model->addFrame(new Frame(time));
    model->adoptCompact(std::move(content.arrays), std::move(content.aggregates));
    return model;
}
