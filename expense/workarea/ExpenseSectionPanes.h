#pragma once

class CViewExpenseShowTable;
class CViewExpenseTitle;
class CViewExpenseTree;
class IExpenseFormList;

// The panes of the employee's section, each null until it exists: the panes reach their
// siblings through this.
struct ExpenseSectionPanes {
    CViewExpenseTree* tree = nullptr;
    CViewExpenseTitle* title = nullptr;
    IExpenseFormList* list = nullptr;
    CViewExpenseShowTable* tables = nullptr;
};
