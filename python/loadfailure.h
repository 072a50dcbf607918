#ifndef LOADFAILURE_H
#define LOADFAILURE_H

#include <QString>

#include <stdexcept>

// A recording that could not be opened, with the lines orvelle-render
// --check prints for it; Python sees it as orvelle.LoadError.
class LoadFailure : public std::runtime_error
{
public:
    explicit LoadFailure(const QString &text) : std::runtime_error(text.toStdString()) {}
};

#endif
