#pragma once

#include <QPixmap>
#include <QVector>

// The four status icons at one size, in the order a control asks for them (resource numbers
// 406 tick, 341 cross, 347 dash, 340 dots).
class StatusIconList {
public:
    StatusIconList(int size, const QVector<int>& ids);

    int Size() const { return m_nSize; }
    int Count() const { return static_cast<int>(m_icons.size()); }
    // A null pixmap for an index outside the list.
    QPixmap Icon(int index) const;

private:
    int m_nSize;
    QVector<QPixmap> m_icons;
};
