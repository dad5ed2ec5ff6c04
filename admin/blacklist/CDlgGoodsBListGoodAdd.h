#pragma once

#include "admin/blacklist/CDlgBlacklistEntry.h"

// "货物黑名单": a name of the organisation's goods blacklist.
class CDlgGoodsBListGoodAdd : public CDlgBlacklistEntry {
    Q_OBJECT
public:
    explicit CDlgGoodsBListGoodAdd(QWidget* parent = nullptr);
};
