#ifndef MODALANSWERER_H
#define MODALANSWERER_H

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTimer>

// Plays the user for every modal window the code under test opens: it
// answers the open dialog with a file (or cancels it when there is none) and
// presses Ok on every message box, recording what each of them showed.
// Polling keeps it independent of where the modal loop is started: in a
// constructor, inside show(), or nested in another box.
class ModalAnswerer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QWidget *parent;
    };
    struct Dialog
    {
        QString title;
        QString directory;
        QStringList nameFilters;
        QString selectedNameFilter;
        QWidget *parent;
    };

    // An empty fileToChoose cancels the open dialog.
    explicit ModalAnswerer(const QString &fileToChoose = QString()) : fileToChoose(fileToChoose)
    {
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start();
    }

    QList<Box> boxes;
    QList<Dialog> dialogs;
    QStringList others;

private:
    void answer()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // A load's progress asks nothing; it goes by itself.
        if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog *>(modal))
            return;
        // Every answer closes its window at once; one still open was not
        // answered as meant, and is closed so that the test cannot hang.
        if (modal == answered) {
            others.append(QStringLiteral("unanswered ") + modal->windowTitle());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            return;
        }
        answered = modal;
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            dialogs.append({dialog->windowTitle(), dialog->directory().absolutePath(),
                            dialog->nameFilters(), dialog->selectedNameFilter(),
                            dialog->parentWidget()});
            if (fileToChoose.isEmpty()) {
                dialog->reject();
            } else {
                // Typed like a user would: the dialog's file list fills in
                // a thread, so a selection made in code may not hold yet.
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                    ->setText(fileToChoose);
                // As the Open button does: through the dialog's own checks.
                static_cast<QDialog *>(dialog)->accept();
            }
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                          box->parentWidget()});
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        } else {
            others.append(QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    }

    QString fileToChoose;
    QPointer<QWidget> answered;
    QTimer timer;
};

#endif
