#ifndef TEST_STUDYTASK_H
#define TEST_STUDYTASK_H

#include "renderprocess.h"
#include "temporaryfolder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// orvelle-render --study end to end: the tidy CSV of a small study worked
// out by hand, a folder and a manifest of the same runs giving the same
// numbers, a broken run left out with status 1, pictures of the bands, and
// the inputs refused with status 2.
class TestStudyTask : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tidyCsv();
    void folderAndManifestAgree();
    void brokenRunIsLeftOut();
    void pictures_data();
    void pictures();
    void refused_data();
    void refused();

private:
    using Run = RenderProcess;
    Run run(const QStringList &arguments);
    QByteArray read(const QString &name) const;

    std::unique_ptr<TemporaryFolder> folder;
};

#endif
