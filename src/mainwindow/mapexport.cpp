/*
 * Leaves a single map to its own export and paints several into a QPicture, which is saved once
 * the user has picked a file name. One cell size sets both the layout of the drawing and the size
 * of the saved canvas.
 */
#include "mapexport.h"

#include "sidebysidepicture.h"
#include "spacialandtemporalmapwidget.h"
#include "viewpicture.h"

#include <QPainter>
#include <QPicture>

MapExport::MapExport(QWidget *window) : QObject(window), window(window) {}

QSize MapExport::cellSize(const QList<SpacialAndTemporalMapWidget *> &maps)
{
    QSize size(2, 2);
    for (const SpacialAndTemporalMapWidget *map : maps)
        size = size.expandedTo(map->size());
    // Clearing the lowest bit rounds an odd side down, so 801 by 600 becomes 800 by 600.
    return QSize(size.width() & ~1, size.height() & ~1);
}

void MapExport::exportMaps(const QList<SpacialAndTemporalMapWidget *> &maps)
{
    if (maps.isEmpty())
        return;
    if (maps.size() == 1) {
        maps.first()->exportToImage();
        return;
    }
    // Taken before the dialog opens, as a drawing, so that SVG and PDF stay
    // vector drawings; playback goes on meanwhile.
    const QSize cell = cellSize(maps);
    // The first map's legend setting decides for every cell of the picture.
    const bool legend = maps.first()->isLegendVisible();
    QStringList captions;
    for (const SpacialAndTemporalMapWidget *map : maps)
        captions << map->getCaption();
    QPicture picture;
    QPainter painter(&picture);
    SideBySidePicture::draw(painter, captions, cell,
                            [&maps, legend](int run, QPainter *on, const QRectF &target) {
                                maps.at(run)->paintFrame(on, target, legend);
                            });
    // The recording is complete only once its painter has ended, so this comes before the save.
    painter.end();

    const QString caption = tr("Export Map");
    const QString fileName = ViewPicture::askFileName(window, caption);
    if (!fileName.isEmpty())
        ViewPicture::save(picture, SideBySidePicture::canvasSize(int(maps.size()), cell), fileName,
                          window, caption);
}
