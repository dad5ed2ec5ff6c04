#pragma once

#include "cloud/records/ReimbBillGroup.h"
#include "cloud/records/ReimbBillRecord.h"

#include <QList>
#include <QMap>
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

// The time node below the tree's root whose text (or item data under role) matches; null when
// there is none.
QTreeWidgetItem* FindTimeNodeByText(const QTreeWidget* tree, const QString& text);
QTreeWidgetItem* FindTimeNodeByData(const QTreeWidget* tree, int role, int value);

// Fills a search tree: the root, one node per group with its forms, each group expanded; selects
// the form of selectionBid, or the root when none has it.
void FillSearchTree(QTreeWidget* tree, const QString& rootText, const QList<ReimbBillGroup>& groups,
                    int selectionBid);

// Gives item and its folders below the folder icons: open while expanded, with the red dot when
// the node's text has the marked state value; forms (at formLevel) keep their state icons.
void UpdateFolderIcons(QTreeWidgetItem* item, const QMap<QString, int>& states, int markedValue,
                       int formLevel);
