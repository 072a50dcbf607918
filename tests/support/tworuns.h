#ifndef TWORUNS_H
#define TWORUNS_H

#include <QStringList>

// Two short runs for the tests of runs side by side, as frame lines for
// RecordingWriter::fromFrameLines. A has frames at 0, 1 and 2: a1 happy
// (0.5, 0.7, 0.9) and a2 afraid (1, 0.5, 0.2). B has frames at 0.5 and 1.5:
// a3 angry (0.4, 0.8) and a1, happy 0.1 and then afraid 0.6; B has an
// emotion A lacks.
class TwoRuns
{
public:
    static QStringList framesA();
    static QStringList framesB();
};

#endif
