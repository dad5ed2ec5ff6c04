/*
 * Reads a keyed control's shown text by trying its concrete widget types in turn, and finds a
 * control by key with a linear scan in which the first match wins.
 */
#include "entry/KeyedControl.h"

#include "shell/controls/CDateTimeCtrlEX.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

QString KeyedControl::Text() const
{
    if (!control)
        return {};
    // The date picker is checked before the Qt types, so its own Text is used even if it also
    // derives from one of them.
    if (const auto* picker = qobject_cast<const CDateTimeCtrlEX*>(control.data()))
        return picker->Text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control.data()))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(control.data()))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control.data()))
        return button->text();
    // Any other widget type, such as a combo box, reads as empty.
    return {};
}

QWidget* FindKeyedControl(const QList<KeyedControl>& list, const QString& key)
{
    for (const KeyedControl& entry : list)
        if (entry.key == key)
            return entry.control;
    return nullptr;
}
