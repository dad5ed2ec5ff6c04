/*
 * Gives tree items a normal and a selected icon by image-list index. It stores both indexes as
 * item data, so Image and SelectedImage can read them back. An index outside 0..7 gets an empty
 * pixmap.
 */
#include "expense/tree/ReimbTreeIcons.h"

#include <QPixmap>
#include <QTreeWidgetItem>

namespace {

QPixmap Picture(int index)
{
    static const int kResources[] = {355, 368, 365, 363, 364, 354, 526, 525};
    // An out-of-range index yields a null pixmap rather than reading past the table.
    if (index < 0 || index > 7)
        return QPixmap();
    return QPixmap(QStringLiteral(":/expense/%1.png").arg(kResources[index]));
}

} // namespace

namespace ReimbTreeIcons {

void Set(QTreeWidgetItem* item, int image, int selectedImage)
{
    QIcon icon;
    icon.addPixmap(Picture(image), QIcon::Normal);
    icon.addPixmap(Picture(selectedImage), QIcon::Selected);
    item->setIcon(0, icon);
    // The indexes are stored even when they have no picture. An item never passed to Set reads as
    // 0, the closed folder index.
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
}

int Image(const QTreeWidgetItem* item)
{
    return item->data(0, kImageRole).toInt();
}

int SelectedImage(const QTreeWidgetItem* item)
{
    return item->data(0, kSelectedImageRole).toInt();
}

} // namespace ReimbTreeIcons
