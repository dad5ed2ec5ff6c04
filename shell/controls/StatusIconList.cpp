/*
 * Scales each listed resource image to a square of the given size, or stores a null pixmap when
 * the image is missing, so indices keep matching ids.
 */
#include "shell/controls/StatusIconList.h"

#include "shell/controls/ControlResources.h"

StatusIconList::StatusIconList(int size, const QVector<int>& ids) : m_nSize(size)
{
    for (int id : ids) {
        const QImage image = StatusIcon(id);
        // IgnoreAspectRatio: a non-square source is stretched to size by size.
        m_icons.append(image.isNull() ? QPixmap()
                                      : QPixmap::fromImage(image.scaled(size, size, Qt::IgnoreAspectRatio,
                                                                        Qt::SmoothTransformation)));
    }
}

QPixmap StatusIconList::Icon(int index) const
{
    return index >= 0 && index < m_icons.size() ? m_icons[index] : QPixmap();
}
