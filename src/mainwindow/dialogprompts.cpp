/*
 * Asks the user through modal Qt dialogs and hands the answer back as a plain value. A question
 * blocks until its dialog closes, and nothing is kept between two of them.
 */
#include "dialogprompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QListView>
#include <QMessageBox>

QString DialogPrompts::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    QString *selectedFilter, const QString &suggestedName)
{
    return QFileDialog::getSaveFileName(parent, caption, QStringLiteral("./") + suggestedName,
                                        filter, selectedFilter);
}

void DialogPrompts::warn(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox::warning(parent, caption, text);
}

int DialogPrompts::chooseItem(QWidget *parent, const QString &caption, const QString &label,
                              const QStringList &items)
{
    // A list shows every choice at once, where a closed box hides them.
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxItems(items);
    // The first choice is preselected; value(0) gives an empty text for an empty list, where at(0)
    // would fail.
    dialog.setTextValue(items.value(0));
    // Wide and tall enough for every choice, without scrolling.
    if (auto *list = dialog.findChild<QListView *>()) {
        const int frame = 2 * list->frameWidth();
        list->setMinimumSize(list->sizeHintForColumn(0) + frame + 8,
                             list->sizeHintForRow(0) * int(items.size()) + frame);
    }
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    // Looked up by text: of two equal items the first one's index comes back, whichever was
    // picked.
    return int(items.indexOf(dialog.textValue()));
}

DialogPrompts *DialogPrompts::instance()
{
    // Built on the first call and kept until the program ends, so callers must not delete it.
    static DialogPrompts dialogs;
    return &dialogs;
}
