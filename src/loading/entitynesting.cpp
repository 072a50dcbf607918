#include "entitynesting.h"

namespace {

// The entity names in a replacement text: what stands between the marker
// and the next ';'. Character references were replaced already, and a "&#"
// left over from one is a character reference when expanded, not a name.
QList<QByteArray> namedEntities(QByteArrayView value, char marker)
{
    QList<QByteArray> names;
    for (qsizetype at = value.indexOf(marker); at >= 0; at = value.indexOf(marker, at + 1)) {
        const qsizetype end = value.indexOf(';', at + 1);
        if (end < 0)
            break;
        const QByteArrayView name = value.sliced(at + 1, end - at - 1);
        if (!name.isEmpty() && !name.startsWith('#'))
            names << name.toByteArray();
    }
    return names;
}

} // namespace

QByteArray EntityNesting::declare(const QByteArray &name, bool parameter, QByteArrayView value)
{
    Table &table = tables[parameter ? 1 : 0];
    if (table.value(name).declared)
        return QByteArray();
    int depth = 0;
    for (const QByteArray &named : namedEntities(value, parameter ? '%' : '&')) {
        Entity &target = table[named];
        target.namedBy << name;
        depth = qMax(depth, target.depth + 1);
    }
    Entity &entity = table[name];
    entity.declared = true;
    entity.depth = qMax(entity.depth, depth);
    if (entity.depth > limit)
        return name;

    // Deepens what names the new entity, and what names those in turn. A
    // depth only grows and is refused past the limit, so each entity is
    // visited at most limit + 1 times, and a cycle ends at the limit.
    QList<QByteArray> deepened{name};
    while (!deepened.isEmpty()) {
        const QByteArray current = deepened.takeLast();
        const Entity found = table.value(current);
        for (const QByteArray &referrer : found.namedBy) {
            Entity &outer = table[referrer];
            if (outer.depth > found.depth)
                continue;
            outer.depth = found.depth + 1;
            if (outer.depth > limit)
                return referrer;
            deepened << referrer;
        }
    }
    return QByteArray();
}
