#pragma once

#include <QRect>
#include <QSize>

// Where the company and employee page puts its controls, from its client size, the screen scale
// s, the extent of "名称:" and the width of "超级管理员权限#" (both measured by the page).
struct UserManageLayout {
    QRect companyFrame, addCompany, modifyCompany, deleteCompany, companyList;
    QRect userFrame, download, import, addUser, modifyUser, deleteUser;
    QRect roleLabel, roleCombo, nameLabel, nameEdit, search, userList;
    bool placeCompanyButtons = true; // employees: the buttons keep their places
    int buttonHeight = 0;
};

UserManageLayout ComputeUserManageLayout(QSize client, double s, QSize nameExtent, int comboWidth,
                                         bool employee);
