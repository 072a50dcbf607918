#ifndef NUMBERTEXT_H
#define NUMBERTEXT_H

#include <QStringView>

namespace NumberText {

// The number a text in a recording stands for, exactly as QString::toDouble
// reads it (C locale; 0 for a text that is not a number), but several times
// faster for the plain decimal numbers that make up nearly all of a file.
double toDouble(QStringView text);

} // namespace NumberText

#endif
