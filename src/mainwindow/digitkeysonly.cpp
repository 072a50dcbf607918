#include "digitkeysonly.h"

#include <QKeyEvent>
#include <QWidget>

namespace {

// A key that would put a character other than a digit into the field.
bool typesNonDigit(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isPrint())
            return false;
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return true;
    }
    return false;
}

} // namespace

DigitKeysOnly::DigitKeysOnly(QWidget *field) : QObject(field)
{
    field->installEventFilter(this);
}

bool DigitKeysOnly::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    if (!typesNonDigit(static_cast<QKeyEvent *>(event)))
        return false;
    // Not claimed for the field, so that a shortcut on the key takes it; a
    // key no shortcut takes types nothing.
    event->ignore();
    return true;
}
