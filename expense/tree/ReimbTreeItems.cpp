#include "expense/tree/ReimbTreeItems.h"

#include "expense/tree/ReimbTreeIcons.h"

#include <QSignalBlocker>
#include <QTreeWidget>

QTreeWidget* MakeReimbTree(QWidget* parent, int id)
{
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(QString::number(id));
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    tree->setIconSize(QSize(24, 24));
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
    const QSignalBlocker quiet(tree);
    qDeleteAll(item->takeChildren());
}

int TreeItemLevel(const QTreeWidgetItem* item)
{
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
