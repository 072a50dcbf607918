#ifndef RECENTFILES_H
#define RECENTFILES_H

#include <QObject>
#include <QStringList>

// The recordings opened last, newest first, kept in the user's settings
// across runs. Files that are gone are dropped when the list is read.
class RecentFiles : public QObject
{
    Q_OBJECT

public:
    static constexpr int maximum = 8;

    explicit RecentFiles(QObject *parent = nullptr);

    // The files that still exist, newest first.
    QStringList files() const;
    // Puts a file first, removing an older entry of it and the oldest beyond
    // the maximum.
    void add(const QString &fileName);
    void clear();

signals:
    void changed();

private:
    void store(const QStringList &list);
};

#endif
