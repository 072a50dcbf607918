#ifndef DIGITKEYSONLY_H
#define DIGITKEYSONLY_H

#include <QObject>

class QWidget;

// Lets a number field take only digits and editing keys. Any other key that
// would type something, Space above all, is left to the window's shortcuts
// instead of being typed into the field.
class DigitKeysOnly : public QObject
{
    Q_OBJECT

public:
    // Watches field for as long as both live; owned by it.
    explicit DigitKeysOnly(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif
