#ifndef DIALOGPROMPTS_H
#define DIALOGPROMPTS_H

#include "prompts.h"

// The views' questions as the desktop's dialogs: a save dialog starting in
// the working folder, a warning box, and a list to pick from.
class DialogPrompts : public Prompts
{
public:
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                         QString *selectedFilter, const QString &suggestedName) override;
    void warn(QWidget *parent, const QString &caption, const QString &text) override;
    int chooseItem(QWidget *parent, const QString &caption, const QString &label,
                   const QStringList &items) override;

    // The one instance the program installs.
    static DialogPrompts *instance();
};

#endif
