#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// A run-time control under its key (a field's JSON key, a custom field's key, a detail cell's
// key or a leg input's name). The pointer follows the control's life: a destroyed control reads
// as the empty text.
struct KeyedControl {
    QString key;
    QPointer<QWidget> control;

    // What the control shows: an edit's text, a date picker's date (" " while blank), a label's
    // text; "" when the control is gone.
    QString Text() const;
};

// The control of the first entry with key, or none.
QWidget* FindKeyedControl(const QList<KeyedControl>& list, const QString& key);
