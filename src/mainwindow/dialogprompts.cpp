/*
 * Answers the prompts with modal dialogs: each call returns once the user has closed the dialog,
 * and cancelling the save dialog gives an empty name.
 */
#include "dialogprompts.h"

#include <QFileDialog>
#include <QMessageBox>

QString DialogPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    QString *selectedFilter)
{
    return QFileDialog::getSaveFileName(parent, caption, QStringLiteral("."), filter,
                                        selectedFilter);
}

void DialogPrompts::warn(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::warning(parent, caption, text);
}

DialogPrompts *DialogPrompts::instance()
{
    // Built on the first call; callers must not delete it.
    static DialogPrompts dialogs;
    return &dialogs;
}
