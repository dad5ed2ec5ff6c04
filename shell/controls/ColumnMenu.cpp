/*
 * Builds a column header menu from groups of column descriptions, numbering the actions in group
 * order and routing every action to one shared callback.
 */
#include "shell/controls/ColumnMenu.h"

#include <QMenu>

QMenu* BuildColumnMenu(QWidget* owner, const QList<QList<TitleFieldInfo>>& groups, int listNumber,
                       int firstCommand, std::function<void(int command)> onCommand, const QString& lockedKey)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("headerMenu"));
    // listNumber counts from 1: list 1 reads bit 0 of bShow, list 2 reads bit 1.
    const int bit = 1 << (listNumber - 1);
    int command = firstCommand;
    QList<QMenu*> subMenus;
    for (const QList<TitleFieldInfo>& members : groups) {
        QMenu* target = menu;
        // A group's category comes from its first member, so each group must be non-empty.
        const bool topLevel = members.constFirst().CategoryID == 0;
        if (!topLevel) {
            target = new QMenu(members.constFirst().CategoryCN, menu);
            subMenus.append(target);
        }
        for (const TitleFieldInfo& column : members) {
            QAction* action = target->addAction(column.FieldNameCN);
            action->setCheckable(true);
            action->setChecked(column.bShow & bit);
            action->setData(command);
            if (topLevel && !lockedKey.isEmpty() && column.FieldNameEN == lockedKey)
                action->setEnabled(false);
            // The command is captured by value, so each action reports its own number.
            QObject::connect(action, &QAction::triggered, owner,
                             [onCommand, command] { onCommand(command); });
            ++command;
        }
    }
    // Sub-menus are added after every group has been read, so top-level items come first while
    // command numbers still follow group order.
    for (QMenu* sub : subMenus)
        menu->addMenu(sub);
    return menu;
}
