#ifndef FILEDROPS_H
#define FILEDROPS_H

#include <QObject>
#include <QString>

class QWidget;

// Lets files be dropped on a window: of several, the first is taken; what
// is not a local file is not accepted. With Shift held the file goes beside
// the runs on screen.
class FileDrops : public QObject
{
    Q_OBJECT

public:
    explicit FileDrops(QWidget *window);

signals:
    void fileDropped(const QString &fileName);
    void fileDroppedBeside(const QString &fileName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
