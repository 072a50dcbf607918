#include "prompts.h"

namespace {

Prompts *current = nullptr;

} // namespace

int Prompts::chooseItem(QWidget *, const QString &, const QString &, const QStringList &)
{
    return -1;
}

Prompts *Prompts::installed()
{
    return current;
}

void Prompts::install(Prompts *prompts)
{
    current = prompts;
}
