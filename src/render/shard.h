#ifndef SHARD_H
#define SHARD_H

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

// The slice of the recordings one process of many takes: the files at
// positions i (from 0, in the order given) with i mod count = index. Given
// as K/N, or read from a Slurm job array's task variables.
class Shard
{
public:
    // "K/N" or "slurm"; nothing, with *error set, when the text or the
    // environment does not name a slice.
    static std::optional<Shard> parse(const QString &text, const QProcessEnvironment &environment,
                                      QString *error);

    // The files this slice takes, in their order.
    QStringList pick(const QStringList &inputs) const;
    // "K/N".
    QString text() const;

    int index = 0;
    int count = 1;
};

#endif
