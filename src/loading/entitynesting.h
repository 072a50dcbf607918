#ifndef ENTITYNESTING_H
#define ENTITYNESTING_H

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>

#include <array>

// How deeply the entities of a document nest references in their
// replacement texts, worked out from the declarations alone, before
// anything is expanded. Some versions of expat expand entities by
// recursion, so a long chain of entities, each naming the one before, would
// overflow the stack; a reader refuses the document as soon as one entity
// nests more than the limit.
//
// An entity whose text names no entity has depth 0; one that names an
// entity of depth n has depth n + 1. An entity named before it is declared
// counts as depth 0 until it is declared, and its declaration then deepens
// every entity that names it, so the order of declarations does not matter.
// An entity that names itself, directly or not, nests without end.
class EntityNesting
{
public:
    // libxml2's default limit.
    static constexpr int limit = 40;

    // Records the declaration of an internal entity with its replacement
    // text (character references already replaced). Returns the name of an
    // entity that now nests more than the limit, or a null array. Only the
    // first declaration of a name counts, as in XML.
    QByteArray declare(const QByteArray &name, bool parameter, QByteArrayView value);

private:
    struct Entity
    {
        int depth = 0;
        bool declared = false;
        // Declared entities whose text names this one.
        QList<QByteArray> namedBy;
    };
    using Table = QHash<QByteArray, Entity>;

    // General and parameter entities have names of their own.
    std::array<Table, 2> tables;
};

#endif
