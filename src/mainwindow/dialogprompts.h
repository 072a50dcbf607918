#ifndef DIALOGPROMPTS_H
#define DIALOGPROMPTS_H

#include "prompts.h"

// The views' questions as the desktop's dialogs: a save dialog starting in
// the working folder, and a warning box.
class DialogPrompts : public Prompts
{
public:
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         QString *selectedFilter) override;
    void warn(QWidget *parent, const QString &caption, const QString &text) override;

    // The one instance the program installs.
    static DialogPrompts *instance();
};

#endif
