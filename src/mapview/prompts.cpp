/*
 * Holds the single program-wide pointer that install() replaces; it deletes nothing.
 */
#include "prompts.h"

namespace {

Prompts *current = nullptr;

} // namespace

Prompts *Prompts::installed()
{
    return current;
}

void Prompts::install(Prompts *prompts)
{
    current = prompts;
}
