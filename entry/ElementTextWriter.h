#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The element text ("val") of an invoice: a JSON object written by hand because the cloud
// service reads its members in the order they are written. Keys and values go through the one
// JSON escaper; nothing else is changed.
class ElementTextWriter {
public:
    // One row of a list member: its cells as key and text, in order.
    using Row = QList<QPair<QString, QString>>;

    void AddText(const QString& key, const QString& value);
    // key with an array of one object per row.
    void AddRows(const QString& key, const QList<Row>& rows);

    // "{...}" with no blanks between the parts.
    QString Text() const;

private:
    QStringList m_members;
};
