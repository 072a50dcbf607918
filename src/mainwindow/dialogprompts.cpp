#include "dialogprompts.h"

#include <QFileDialog>
#include <QInputDialog>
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

int DialogPrompts::chooseItem(QWidget *parent, const QString &caption, const QString &label,
                              const QStringList &items)
{
    bool chosen = false;
    const QString item = QInputDialog::getItem(parent, caption, label, items, 0, false, &chosen);
    return chosen ? int(items.indexOf(item)) : -1;
}

DialogPrompts *DialogPrompts::instance()
{
    static DialogPrompts dialogs;
    return &dialogs;
}
