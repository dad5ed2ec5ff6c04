/*
 * Helpers that both form trees use to build and walk QTreeWidget nodes and to keep the list of
 * loaded forms. Form nodes carry their bid under kReimbBidRole and use their reimbursement state
 * as the icon index. Folder and time nodes get folder icons, which UpdateFolderIcons later swaps
 * for open, closed or red-dot versions. FillSearchTree rebuilds a search tree with signals blocked
 * and then makes one current-item change. MergeLoadedForms keeps one record per bid, as long as
 * the list it starts from has none twice.
 */
#include "expense/tree/ReimbTreeItems.h"

#include "expense/tree/ReimbTreeIcons.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>

QTreeWidget* MakeReimbTree(QWidget* parent, int id)
{
    auto* tree = new QTreeWidget(parent);
    // The control id becomes the object name, so id 1001 gives the name "1001".
    tree->setObjectName(QString::number(id));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setIconSize(QSize(24, 24));
    // Names show whole: the column grows with its longest text, the tree scrolls sideways.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->setTextElideMode(Qt::ElideNone);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setStyleSheet(QStringLiteral("QTreeWidget { background: white; }"));
    return tree;
}

QTreeWidgetItem* AddTreeChild(QTreeWidgetItem* parent, const QString& text, int image, int selectedImage,
                              bool first)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    if (first)
        parent->insertChild(0, item);
    else
        parent->addChild(item);
    ReimbTreeIcons::Set(item, image, selectedImage);
    return item;
}

QTreeWidgetItem* AddFormNode(QTreeWidgetItem* parent, const ReimbBillRecord& form)
{
    QTreeWidgetItem* item =
        AddTreeChild(parent, form.billName, form.reimbursementState, form.reimbursementState);
    item->setData(0, kReimbBidRole, form.bid);
    return item;
}

void DeleteChildItems(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // Signals are blocked so that deleting a current child emits no selection change in the middle
    // of the deletion. takeChildren detaches the children first, then each one is deleted together
    // with its own subtree.
    const QSignalBlocker quiet(tree);
    qDeleteAll(item->takeChildren());
}

int TreeItemLevel(const QTreeWidgetItem* item)
{
    // A top-level item gives 1, its child 2 and a grandchild 3; a null item gives 0.
    int level = 0;
    for (; item; item = item->parent())
        ++level;
    return level;
}

bool IsWithinNode(const QTreeWidgetItem* item, const QTreeWidgetItem* node)
{
    for (; item; item = item->parent())
        if (item == node)
            return true;
    return false;
}

bool SplitTimeNode(const QString& text, QString& year, QString& month)
{
    // The split is at the first dash: "2024-5" gives "2024" and "5", and "2024-05-x" gives "2024"
    // and "05-x". Without a dash, year and month are left untouched.
    const int dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return false;
    year = text.left(dash);
    month = text.mid(dash + 1);
    return true;
}

ReimbBillRecord EmptyReimbForm()
{
    ReimbBillRecord none;
    none.uid = -1;
    return none;
}

void MergeLoadedForms(QList<ReimbBillRecord>& loaded, const QList<ReimbBillRecord>& fetched)
{
    for (const ReimbBillRecord& form : fetched) {
        // The search is linear for each fetched form. A bid fetched twice in one batch is appended
        // once and then overwritten by its later copy.
        if (ReimbBillRecord* known = FindLoadedForm(loaded, form.bid))
            *known = form;
        else
            loaded.append(form);
    }
}

ReimbBillRecord* FindLoadedForm(QList<ReimbBillRecord>& loaded, int bid)
{
    for (ReimbBillRecord& form : loaded)
        if (form.bid == bid)
            return &form;
    return nullptr;
}

QTreeWidgetItem* FindTimeNodeByText(const QTreeWidget* tree, const QString& text)
{
    // Only the direct children of the first top-level item are searched, and an empty tree gives
    // null.
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->text(0) == text)
            return root->child(i);
    return nullptr;
}

QTreeWidgetItem* FindTimeNodeByData(const QTreeWidget* tree, int role, int value)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i)
        if (root->child(i)->data(0, role).toInt() == value)
            return root->child(i);
    return nullptr;
}

void FillSearchTree(QTreeWidget* tree, const QString& rootText, const QList<ReimbBillGroup>& groups,
                    int selectionBid)
{
    using namespace ReimbTreeIcons;
    QTreeWidgetItem* selected = nullptr;
    QTreeWidgetItem* root = nullptr;
    {
        // Blocking signals hides the cleared and half-built tree from listeners. Setting the
        // current item to null inside the block means the call after unblocking always makes one
        // real change, to the chosen form or to the root.
        const QSignalBlocker quiet(tree);
        tree->clear();
        root = new QTreeWidgetItem(QStringList{rootText});
        tree->addTopLevelItem(root);
        Set(root, ClosedFolder, OpenFolder);
        for (const ReimbBillGroup& group : groups) {
            QTreeWidgetItem* groupNode = AddTreeChild(root, group.name, ClosedFolder, OpenFolder);
            for (const ReimbBillRecord& form : group.bills) {
                QTreeWidgetItem* item = AddFormNode(groupNode, form);
                // If several forms share selectionBid, the last one added wins.
                if (form.bid == selectionBid)
                    selected = item;
            }
            groupNode->setExpanded(true);
        }
        root->setExpanded(true);
        tree->setCurrentItem(nullptr);
    }
    tree->setCurrentItem(selected ? selected : root);
}

void UpdateFolderIcons(QTreeWidgetItem* item, const QMap<QString, int>& states, int markedValue,
                       int formLevel)
{
    using namespace ReimbTreeIcons;
    if (!item)
        return;
    const auto marked = [&](const QTreeWidgetItem* node) {
        // A text missing from states reads as 0, so a markedValue of 0 marks every node without an
        // entry.
        return states.value(node->text(0)) == markedValue;
    };
    const int image = item->isExpanded() ? (marked(item) ? MarkedOpen : OpenFolder)
                                         : (marked(item) ? MarkedClosed : ClosedFolder);
    // Both images are the same, so selecting a folder does not change its icon.
    Set(item, image, image);
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        // Expanded children are updated recursively. Collapsed children only get a closed icon,
        // unless they are forms at formLevel, which keep their state icon. A collapsed child's own
        // descendants are left as they were.
        if (child->isExpanded())
            UpdateFolderIcons(child, states, markedValue, formLevel);
        else if (TreeItemLevel(child) != formLevel) {
            const int closed = marked(child) ? MarkedClosed : ClosedFolder;
            Set(child, closed, closed);
        }
    }
}
