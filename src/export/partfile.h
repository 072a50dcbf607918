#ifndef PARTFILE_H
#define PARTFILE_H

#include <QString>

#include <memory>

class QTemporaryFile;

// A file written under a hidden name beside its target, in the same folder
// and so on the same file system, which takes the target's name in one step
// once it is complete: an older file of that name is replaced only by a
// whole new one, and a part given up is removed. Messages name the target.
class PartFile
{
public:
    explicit PartFile(const QString &target);
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    // Creates the hidden file, empty and closed; false with errorString().
    bool create();
    // Where to write until commit(): the hidden file's path.
    QString partName() const;
    // Gives the part the permissions a new file would get and renames it to
    // the target; false with errorString(), and the part is then removed.
    bool commit();
    // Removes the part, if any.
    void discard();

    QString errorString() const { return error; }

private:
    bool fail(const QString &reason);

    QString target;
    std::unique_ptr<QTemporaryFile> part;
    QString error;
};

#endif
