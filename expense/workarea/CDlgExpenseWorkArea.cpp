/*
 * Builds the employee's section: nested splitters holding the tree, the title strip, the invoice
 * list from a process-wide ListFactory and the show-table pane. All of them share one
 * ExpenseSectionPanes, through which each pane reaches its siblings. The tree is created and
 * initialised last, so its first selection finds the other panes in place. Ctrl+Enter and Ctrl+P
 * go to the table pane. The splitters are sized once, on the first non-empty resize.
 */
#include "expense/workarea/CDlgExpenseWorkArea.h"

#include "expense/mine/CViewExpenseShowTable.h"
#include "expense/mine/CViewExpenseTree.h"
#include "expense/mine/IExpenseFormList.h"
#include "expense/titles/CViewExpenseTitle.h"
#include "expense/workarea/SectionWidgets.h"
#include "expense/workarea/WorkAreaSizes.h"

#include <QSplitter>

namespace {

CDlgExpenseWorkArea::ListFactory& Factory()
{
    static CDlgExpenseWorkArea::ListFactory factory;
    return factory;
}

} // namespace

void CDlgExpenseWorkArea::SetListFactory(ListFactory factory)
{
    Factory() = std::move(factory);
}

CDlgExpenseWorkArea::CDlgExpenseWorkArea(CQuorvaneDoc* doc, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDlgExpenseWorkArea"));
    m_outer = MakeOuterSplitter(this);
    m_right = MakeSplitter(Qt::Vertical, m_outer);
    m_lower = MakeSplitter(Qt::Horizontal, m_right);
    m_outer->addWidget(m_right);
    m_right->addWidget(m_lower);

    // The panes in the order their first updates need: the tree, whose first selection fills
    // the others, comes last.
    if (Factory())
        m_panes.list = Factory()(&m_panes, doc, m_lower);
    // Without a factory, or when it returns null, a named empty placeholder fills the slot and
    // m_panes.list stays null.
    QWidget* list = m_panes.list ? m_panes.list->Widget() : new QWidget(m_lower);
    if (!m_panes.list)
        list->setObjectName(QStringLiteral("CViewExpenseList"));
    m_lower->addWidget(list);
    m_panes.tables = new CViewExpenseShowTable(&m_panes, m_lower);
    m_lower->addWidget(m_panes.tables);
    m_panes.title = new CViewExpenseTitle(m_right);
    m_right->insertWidget(0, m_panes.title);
    m_panes.tree = new CViewExpenseTree(&m_panes, m_outer);
    m_outer->insertWidget(0, m_panes.tree);
    // Runs only after every pointer in m_panes is set, since the tree's first update reaches the
    // other panes.
    m_panes.tree->OnInitialUpdate();
    AddShortcuts();
}

CDlgExpenseWorkArea::~CDlgExpenseWorkArea() = default;

void CDlgExpenseWorkArea::AddShortcuts()
{
    AddSectionShortcuts(
        this, [this] { m_panes.tables->OnSubmitShortcut(); }, [this] { m_panes.tables->OnPrintShortcut(); });
}

void CDlgExpenseWorkArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_sized || width() <= 0 || height() <= 0)
        return;
    m_sized = true; // sized once, from the section's first rectangle
    const WorkAreaSizes sizes = ComputeWorkAreaSizes(width(), height());
    SetFirstPane(m_outer, sizes.treeWidth, width());
    SetFirstPane(m_right, sizes.titleHeight, height());
    // The lower splitter excludes the tree column and the outer handle. For example, W 1000 gives
    // tree 150 and handle 4, so the lower splitter is 846 wide and the list gets 400 of it.
    SetFirstPane(m_lower, sizes.listWidth, width() - sizes.treeWidth - m_outer->handleWidth());
}

void CDlgExpenseWorkArea::Refresh()
{
    m_panes.tree->Reload();
    m_panes.title->RestoreStatePopup();
}

void CDlgExpenseWorkArea::HideStatePopup()
{
    m_panes.title->HideStatePopup();
}
