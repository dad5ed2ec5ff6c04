#pragma once

#include <QIcon>

class QTreeWidgetItem;

// The icons of the form trees, by their index in the tree's image list: 0 closed folder, 1 to 4
// the form states, 5 open folder, 6 and 7 the folders with a red dot.
namespace ReimbTreeIcons {
enum { ClosedFolder = 0, OpenFolder = 5, MarkedClosed = 6, MarkedOpen = 7 };
// Item data roles that keep the indexes (tests read them).
constexpr int kImageRole = Qt::UserRole + 10;
constexpr int kSelectedImageRole = Qt::UserRole + 11;
// Gives the item its image and selected image.
void Set(QTreeWidgetItem* item, int image, int selectedImage);
int Image(const QTreeWidgetItem* item);
int SelectedImage(const QTreeWidgetItem* item);
} // namespace ReimbTreeIcons
