/*
 * Filters the window's drag and drop events, accepting only those whose first URL is a local file,
 * and reports a dropped file by one of two signals.
 */
#include "filedrops.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return QString();
    // Later URLs are not tried: a web link followed by a local file is refused.
    const QUrl first = data->urls().first();
    return first.isLocalFile() ? first.toLocalFile() : QString();
}

} // namespace

FileDrops::FileDrops(QWidget *window) : QObject(window)
{
    // Without this Qt delivers no drag events to filter.
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FileDrops::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (droppedFile(drag->mimeData()).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = droppedFile(drop->mimeData());
        if (file.isEmpty()) {
            drop->ignore();
            return true;
        }
        // Copy is forced so that a source offering a move does not remove its file afterwards.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (drop->modifiers() & Qt::ShiftModifier)
            emit fileDroppedBeside(file);
        else
            emit fileDropped(file);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
