#pragma once

#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// What both form trees share: the tree control, its nodes and the loaded forms.

// Item data of form nodes: the bid.
inline constexpr int kReimbBidRole = Qt::UserRole;

// A tree of the form sections, named by its control id: no header, 24-pixel icons, white.
QTreeWidget* MakeReimbTree(QWidget* parent, int id);
// Adds a node with its two images; first puts it before the other children.
QTreeWidgetItem* AddTreeChild(QTreeWidgetItem* parent, const QString& text, int image, int selectedImage,
                              bool first = false);
// A form node: its label, its state as both images and its bid as item data.
QTreeWidgetItem* AddFormNode(QTreeWidgetItem* parent, const ReimbBillRecord& form);
// Deletes every descendant of item (without selection signals); the item stays.
void DeleteChildItems(QTreeWidget* tree, QTreeWidgetItem* item);
// 1 for a top-level item, plus one per ancestor.
int TreeItemLevel(const QTreeWidgetItem* item);
// Whether item is node or lies below it.
bool IsWithinNode(const QTreeWidgetItem* item, const QTreeWidgetItem* node);

// The year and month of a time-node text ("2024-5"); false without a "-".
bool SplitTimeNode(const QString& text, QString& year, QString& month);
// The record that stands for no form: every text empty, uid -1.
ReimbBillRecord EmptyReimbForm();
// A fetched summary overwrites the loaded form of its bid; any other is appended.
void MergeLoadedForms(QList<ReimbBillRecord>& loaded, const QList<ReimbBillRecord>& fetched);
// The loaded form of a bid, or null.
ReimbBillRecord* FindLoadedForm(QList<ReimbBillRecord>& loaded, int bid);
