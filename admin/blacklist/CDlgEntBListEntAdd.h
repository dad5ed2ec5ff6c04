#pragma once

#include "admin/blacklist/CDlgBlacklistEntry.h"

// "企业黑名单": a name of the organisation's enterprise blacklist.
class CDlgEntBListEntAdd : public CDlgBlacklistEntry {
    Q_OBJECT
public:
    explicit CDlgEntBListEntAdd(QWidget* parent = nullptr);
};
