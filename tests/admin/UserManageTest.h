#pragma once

#include "AdminTest.h"

#include "admin/pages/CViewUserManage.h"

#include <memory>

// The company and employee page against the stand-in: the organisation's companies and
// departments loaded into the settings object as at start-up.
class UserManageTest : public AdminTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Signs in as another seeded user; the settings object keeps the organisation.
    void SignInAsUser(const char* mobile);
    // A page opened as the settings dialog opens it, 1000 x 700 pixels.
    std::unique_ptr<CViewUserManage> OpenPage();
    // The text of the form field of the last request to path.
    std::string LastField(const std::string& path, const std::string& field);
    // Texts of column 0 (roles) of the user list.
    static QStringList RowRoles(const CViewUserManage& page);
};
