#ifndef INDEXEDMODEL_H
#define INDEXEDMODEL_H

#include <memory>

class MappingRawData;
struct IndexContent;

// A recording opened from its index alone: a compact model whose frames
// hold their times, with the index's arrays and counts for the agents. It
// draws, plays and counts as the recording read whole does; what needs an
// agent's own data (every emotion, goals, beliefs, an agent picked by id)
// needs the XML.
class IndexedModel
{
public:
    // The model of that index; it takes the index's arrays and counts.
    static std::unique_ptr<MappingRawData> model(IndexContent content);
};

#endif
