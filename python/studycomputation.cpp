#include "studycomputation.h"

#include <QCoreApplication>

bool StudyComputation::isAvailable()
{
    return false;
}

std::optional<TableColumns> StudyComputation::compute(const Request &request, QString *why)
{
    if (why)
        *why = QCoreApplication::translate("StudyComputation",
                                           "%1: this build of Orvelle computes no studies")
                   .arg(request.path);
    return std::nullopt;
}
