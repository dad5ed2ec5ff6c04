#pragma once

#include "core/config/TitleFieldInfo.h"

#include <QList>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

// The header menu of a list whose columns the user shows and hides: one checkable item per
// column (checked while shown in list n), the columns of category 0 in the menu itself and each
// other category in a sub-menu at the end titled with its name. Item k of the running numbering
// runs onCommand(firstCommand + k); the column keyed lockedKey (if any) is greyed out.
QMenu* BuildColumnMenu(QWidget* owner, const QList<QList<TitleFieldInfo>>& groups, int listNumber,
                       int firstCommand, std::function<void(int command)> onCommand,
                       const QString& lockedKey = QString());
