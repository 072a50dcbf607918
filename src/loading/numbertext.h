#ifndef NUMBERTEXT_H
#define NUMBERTEXT_H

#include <QByteArrayView>
#include <QStringView>

namespace NumberText {

// The number a text in a recording stands for, exactly as QString::toDouble
// reads it (C locale; 0 for a text that is not a number), but several times
// faster for the plain decimal numbers that make up nearly all of a file.
double toDouble(QStringView text);

// The same for a text held as UTF-8, as the XML parser hands it over: the
// result is that of toDouble(QString::fromUtf8(utf8)), bit for bit.
double utf8ToDouble(QByteArrayView utf8);

} // namespace NumberText

#endif
