#ifndef PROMPTS_H
#define PROMPTS_H

#include <QString>
#include <QStringList>

class QWidget;

// What the views ask of the user: a file to save to, a choice, and a warning. The views
// never open dialogs themselves: the app layer installs prompts that do, a
// program without a screen installs none (nothing is asked, nothing saved),
// and tests install their own answers.
class Prompts
{
public:
    virtual ~Prompts() = default;

    // A file to save to, chosen under caption among filter's kinds; empty when
    // cancelled. selectedFilter, when given, receives the kind chosen. The
    // dialog offers suggestedName, when given, as the file's name.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 QString *selectedFilter,
                                 const QString &suggestedName = QString()) = 0;
    virtual void warn(QWidget *parent, const QString &caption, const QString &text) = 0;
    // One of items, chosen under caption beside label: its index, or -1
    // when cancelled. Prompts that cannot ask choose nothing.
    virtual int chooseItem(QWidget *parent, const QString &caption, const QString &label,
                           const QStringList &items);

    // The prompts in use; null when none is installed.
    static Prompts *installed();
    // Not owned: it must outlive its use. Null removes it.
    static void install(Prompts *prompts);
};

#endif
