#ifndef FRAMESPLIT_H
#define FRAMESPLIT_H

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

#include <vector>

// Where a recording's bytes can be cut into parts that read on their own:
// each part starts with a frame of the first frame set, and reads as the
// prolog (everything before the first frame, declarations and area
// included) followed by its bytes, then by the closing of the frame set and
// of the root when it is not the last. Only a file whose split cannot change
// what it means is split: its entities hold no markup, the area comes before
// the frame set, and each cut lies before "<f" followed by a space or the
// end of the tag. A cut that still falls inside a comment, a processing
// instruction or a CDATA section leaves the part before it unfinished, which
// its reading finds.
class FrameSplit
{
public:
    // At most parts parts of the file's size bytes; none when the file
    // cannot be split. Reads only the prolog and a little at each cut.
    static FrameSplit of(QIODevice &file, qint64 size, int parts);

    bool isValid() const { return !starts.empty(); }
    qint64 prologSize() const { return starts.empty() ? 0 : starts.front(); }
    // Where each part begins, in file order; the first begins after the prolog.
    const std::vector<qint64> &partStarts() const { return starts; }
    qint64 partEnd(std::size_t part) const;
    // Everything before the first frame.
    const QByteArray &prolog() const { return head; }
    // Closes what the prolog opened, after a part that is not the last.
    const QByteArray &closing() const { return close; }
    // What closes the frame set. A part read on its own that holds it could
    // count the frames of an element after the frame set: only the last
    // part, read up to the end of the file, may hold it.
    const QByteArray &frameSetEnd() const { return setEnd; }

private:
    // Where the first frame of the first frame set begins; -1 when the
    // prolog makes a split unsafe.
    qint64 readProlog(QIODevice &file, qint64 size);
    // The first frame start from offset on; -1 when there is none.
    static qint64 nextFrameStart(QIODevice &file, qint64 offset);
    static bool isFrameStart(const char *bytes, qint64 size, qint64 at);

    std::vector<qint64> starts;
    qint64 total = 0;
    QByteArray head;
    QByteArray close;
    QByteArray setEnd;
};

#endif
