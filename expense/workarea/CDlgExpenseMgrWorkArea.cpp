/*
 * Builds the approver's section from one process-wide ApprovalPaneFactory. It nests five
 * splitters, then adds the list, result and two table panes, the title strip and finally the tree.
 * Each pane falls back to an empty, named QWidget when its maker is missing or returns null. The
 * makers run only in the constructor. The reload, hideReview, pass and printStrip callbacks are
 * looked up again at each use, so a later SetPaneFactory changes them for areas that already
 * exist. The splitters get their first sizes from the first non-empty resize.
 */
#include "expense/workarea/CDlgExpenseMgrWorkArea.h"

#include "expense/titles/CViewExpenseManageTitle.h"
#include "expense/workarea/SectionWidgets.h"
#include "expense/workarea/WorkAreaSizes.h"

#include <QSplitter>

namespace {

ApprovalPaneFactory& Factory()
{
    // A function-local static shared by every area; SetPaneFactory replaces it whole.
    static ApprovalPaneFactory factory;
    return factory;
}

} // namespace

void CDlgExpenseMgrWorkArea::SetPaneFactory(ApprovalPaneFactory factory)
{
    Factory() = std::move(factory);
}

CDlgExpenseMgrWorkArea::CDlgExpenseMgrWorkArea(CQuorvaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("CDlgExpenseMgrWorkArea"));
    m_outer = MakeOuterSplitter(this);
    m_right = MakeSplitter(Qt::Vertical, m_outer);
    m_lower = MakeSplitter(Qt::Horizontal, m_right);
    m_lowerLeft = MakeSplitter(Qt::Vertical, m_lower);
    m_lowerRight = MakeSplitter(Qt::Vertical, m_lower);
    m_outer->addWidget(m_right);
    m_right->addWidget(m_lower);
    m_lower->addWidget(m_lowerLeft);
    m_lower->addWidget(m_lowerRight);

    const ApprovalPaneFactory& factory = Factory();
    m_panes.list = MakePane(factory.list, m_lowerLeft, "CViewExpenseManageList");
    m_panes.result = MakePane(factory.result, m_lowerLeft, "CViewExpenseManageCheckResult");
    m_panes.mainTable = MakePane(factory.mainTable, m_lowerRight, "CViewExpenseManageMainTable");
    m_panes.detailTable = MakePane(factory.detailTable, m_lowerRight, "CViewExpenseManageDetailTable");
    m_panes.title = new CViewExpenseManageTitle(m_right);
    m_right->insertWidget(0, m_panes.title);
    connect(m_panes.title, &CViewExpenseManageTitle::PrintRequested, this, [this] {
        if (Factory().printStrip)
            Factory().printStrip(*this);
    });
    // Made last so its maker can reach every other pane through Panes(); a null result gets the
    // placeholder below.
    m_panes.tree = factory.tree ? factory.tree(*this, m_outer) : nullptr;
    if (!m_panes.tree) {
        m_panes.tree = new QWidget(m_outer);
        m_panes.tree->setObjectName(QStringLiteral("CViewExpenseManageTree"));
    }
    m_outer->insertWidget(0, m_panes.tree);
    AddSectionShortcuts(this, [this] {
        if (Factory().pass)
            Factory().pass(*this);
    });
}

CDlgExpenseMgrWorkArea::~CDlgExpenseMgrWorkArea() = default;

QWidget* CDlgExpenseMgrWorkArea::MakePane(const ApprovalPaneFactory::Maker& maker, QSplitter* splitter,
                                          const char* name)
{
    QWidget* pane = maker ? maker(*this, splitter) : nullptr;
    if (!pane) {
        pane = new QWidget(splitter);
        pane->setObjectName(QLatin1String(name));
    }
    splitter->addWidget(pane);
    return pane;
}

void CDlgExpenseMgrWorkArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the first non-empty size is applied, so handles the user has dragged keep their place
    // on later resizes.
    if (m_sized || width() <= 0 || height() <= 0)
        return;
    m_sized = true;
    const WorkAreaSizes sizes = ComputeWorkAreaSizes(width(), height());
    // The lower rows share the height left under the title and the right splitter's handle. For
    // example, H 800 gives title 48 and handle 4, leaving 748, of which the first row takes 376.
    const int lowerHeight = height() - sizes.titleHeight - m_right->handleWidth();
    SetFirstPane(m_outer, sizes.treeWidth, width());
    SetFirstPane(m_right, sizes.titleHeight, height());
    // The lower splitter spans the width right of the tree column and the outer handle.
    SetFirstPane(m_lower, sizes.listWidth, width() - sizes.treeWidth - m_outer->handleWidth());
    SetFirstPane(m_lowerLeft, sizes.lowerRowHeight, lowerHeight);
    SetFirstPane(m_lowerRight, sizes.lowerRowHeight, lowerHeight);
}

void CDlgExpenseMgrWorkArea::Refresh()
{
    if (Factory().reload)
        Factory().reload(*this);
    m_panes.title->RestoreStatePopup();
}

void CDlgExpenseMgrWorkArea::HidePanes()
{
    m_panes.title->HideStatePopup();
    if (Factory().hideReview)
        Factory().hideReview(*this);
}
