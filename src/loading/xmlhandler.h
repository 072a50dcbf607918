#ifndef XMLHANDLER_H
#define XMLHANDLER_H

#include <QColor>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class AbstractMappingDataBuilder;
class QWidget;
class QXmlStreamReader;

// Reads one emotion-map file and hands its content to a builder in document
// order. Structural problems stop the reading with an information box;
// content problems are left to the builder.
//
// The file is streamed twice and never held whole: the first pass checks
// that it is well-formed and has the expected root, version and main
// elements (so nothing reaches the builder from a broken file) and keeps the
// small area element; the second pass hands the frames over one by one.
class XMLHandler : public QObject
{
public:
    XMLHandler(const QString &fileName, QWidget *parent);

    // False when reading stopped at a structural problem, after its box was
    // closed; true when the whole file was read.
    bool parse(AbstractMappingDataBuilder *builder);

protected:
    // Shows an information box titled "Orvelle" with one OK button. Every box
    // of the reader goes through here.
    virtual void showMessage(const QString &text);

private:
    struct Area
    {
        QString type;
        double lowerLeftX = 0, lowerLeftY = 0, upperRightX = 0, upperRightY = 0;
        bool hasBackground = false;
        QString background;
        bool hasEllipseSize = false;
        double ellipseSize = 0;
        QList<QPair<QString, QColor>> colors;
    };

    bool checkStructure(Area &area, bool &hasArea, bool &hasFrameSet);
    static void readArea(QXmlStreamReader &xml, Area &area);
    static void readCorner(QXmlStreamReader &xml, double &x, double &y);
    void parseGeographicBoundaries(const Area &area);
    void parseFrameSet(QXmlStreamReader &xml);
    void parseAgent(QXmlStreamReader &xml);
    static QString readDescription(QXmlStreamReader &xml);

    QFile file;
    QWidget *parentWidget;
    AbstractMappingDataBuilder *builder = nullptr;
};

#endif
