/*
 * Shared pane of both form trees: a search row above two trees that share one rectangle, with only
 * one shown depending on search mode. A search takes the edit's text, runs the subclass's
 * MakeSearch off the UI thread through WaitOffUi and, on code 0, fills the search tree from the
 * groups. An empty text or "退出" calls the subclass's Reload instead. StartLoad fills a time node
 * through TimeNodeLoader, tracks the running load per node text in m_loading and hands the forms
 * to the subclass's FinishLoad. A pending re-selection belongs to one load number, and only that
 * load clears it.
 */
#include "expense/tree/ReimbTreeView.h"

#include "core/FontMapping.h"
#include "core/widgets/MessageBox.h"
#include "expense/tree/ReimbTreeIcons.h"
#include "expense/tree/ReimbTreeItems.h"
#include "expense/workarea/SectionWidgets.h"
#include "shell/controls/OffUiCall.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>

namespace {

// Around and between the controls of the pane.
constexpr int kMargin = 5;
constexpr int kGap = 5;
// QLineEdit keeps this much clear on either side of its text, inside the style's frame.
constexpr int kEditTextSideMargin = 2;

} // namespace

ReimbTreeView::ReimbTreeView(QWidget* parent, const char* name, const Ids& ids, QString searchRootText)
    : QWidget(parent), m_searchRootText(std::move(searchRootText))
{
    setObjectName(QLatin1String(name));
    MakeWhite(this);
    // The form view's 宋体 9 pt: with it the search row fits the tree column of a 1366-pixel section.
    QFont font(MapWindowsFontFace(QStringLiteral("宋体")));
    font.setPointSize(9);
    setFont(font);
    m_tree = MakeReimbTree(this, ids.tree);
    m_searchTree = MakeReimbTree(this, ids.searchTree);
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QString::number(ids.searchEdit));
    m_searchEdit->setPlaceholderText(QStringLiteral("空查询即退出查询"));
    m_btnSearch = new QPushButton(QStringLiteral("查询"), this);
    m_btnSearch->setObjectName(QString::number(ids.search));
    m_btnExitSearch = new QPushButton(QStringLiteral("退出"), this);
    m_btnExitSearch->setObjectName(QString::number(ids.exitSearch));
    connect(m_btnSearch, &QPushButton::clicked, this, &ReimbTreeView::OnBnClickedSearch);
    connect(m_btnExitSearch, &QPushButton::clicked, this, &ReimbTreeView::OnBnClickedExitSearch);
}

void ReimbTreeView::ShowActiveTree()
{
    // Exactly one of the two trees is visible at a time.
    m_searchTree->setVisible(m_bSearchMode);
    m_tree->setVisible(!m_bSearchMode);
}

QSize ReimbTreeView::SearchButtonSize() const
{
    // The width is the caption's advance plus 16 pixels, so a 24-pixel caption gives a 40-pixel
    // button. The height comes from the button's own size hint.
    return {m_btnSearch->fontMetrics().horizontalAdvance(m_btnSearch->text()) + 16,
            m_btnSearch->sizeHint().height()};
}

int ReimbTreeView::CueEditWidth() const
{
    // The style option is built as a line edit builds its own, so the width includes the style's
    // frame around the contents.
    QStyleOptionFrame option;
    option.initFrom(m_searchEdit);
    option.lineWidth =
        m_searchEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_searchEdit);
    option.state |= QStyle::State_Sunken;
    const QFontMetrics metrics = m_searchEdit->fontMetrics();
    const QMargins text = m_searchEdit->textMargins();
    // The contents width is the placeholder's advance plus 2 pixels on each side plus any text
    // margins. For example, an 84-pixel cue with no margins needs 88 pixels before the frame is
    // added.
    const QSize contents(metrics.horizontalAdvance(m_searchEdit->placeholderText()) +
                             2 * kEditTextSideMargin + text.left() + text.right(),
                         metrics.height());
    return m_searchEdit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, contents, m_searchEdit)
        .width();
}

QSize ReimbTreeView::minimumSizeHint() const
{
    // For example, a 100-pixel cue edit and 40-pixel buttons give 10 + 100 + 90 = 200. A minimum
    // height of 0 leaves the height free.
    return {2 * kMargin + CueEditWidth() + 2 * (kGap + SearchButtonSize().width()), 0};
}

void ReimbTreeView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Layout runs after the base handler, so the subclass's LayoutControls sees the new size.
    LayoutControls();
}

QRect ReimbTreeView::ContentRect() const
{
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

int ReimbTreeView::LayoutSearchRow(const QRect& r, int top)
{
    const QSize button = SearchButtonSize();
    const int right = r.left() + r.width();
    // Controls are placed right to left. For a 300-wide row and 40-wide buttons, "退出" sits at
    // left+260, "查询" at left+215 and the edit is 210 wide; right is one past r.right().
    m_btnExitSearch->setGeometry(right - button.width(), top, button.width(), button.height());
    m_btnSearch->setGeometry(right - 2 * button.width() - kGap, top, button.width(), button.height());
    // The edit width is clamped to 0 when the row is narrower than the two buttons and their gaps.
    m_searchEdit->setGeometry(r.left(), top, qMax(0, r.width() - 2 * (button.width() + kGap)),
                              button.height());
    return button.height();
}

void ReimbTreeView::PlaceTrees(const QRect& rect)
{
    m_tree->setGeometry(rect);
    m_searchTree->setGeometry(rect);
}

void ReimbTreeView::ResetSearch()
{
    m_bSearchMode = false;
    m_strSearchText.clear();
    // -1 means the next search tree selects no form, so its root becomes current.
    m_nSearchSelection = -1;
    m_searchEdit->clear();
    ShowActiveTree();
}

QTreeWidgetItem* ReimbTreeView::FindTimeNode(const QString& text) const
{
    return FindTimeNodeByText(m_tree, text);
}

QTreeWidgetItem* ReimbTreeView::FindNodeByKey(int key) const
{
    return FindTimeNodeByData(m_tree, kNodeKeyRole, key);
}

void ReimbTreeView::BuildSearchTree()
{
    FillSearchTree(m_searchTree, m_searchRootText, m_searchResults, m_nSearchSelection);
}

bool ReimbTreeView::RunSearch()
{
    // An empty optional means the view went away or the program is ending, and nothing is changed.
    const std::optional<SearchAnswer> answer = WaitOffUi(this, MakeSearch(m_strSearchText));
    if (!answer)
        return false;
    // The groups are taken before the code is checked. On a nonzero code, only the message is
    // shown, and the mode and the visible tree stay as they were.
    m_searchResults = answer->groups;
    if (answer->code != 0) {
        ShowMessageBox(this, answer->msg, QMessageBox::Ok, QMessageBox::Critical);
        return false;
    }
    m_bSearchMode = true;
    ShowActiveTree();
    BuildSearchTree();
    return true;
}

void ReimbTreeView::OnBnClickedSearch()
{
    m_strSearchText = m_searchEdit->text();
    // Each new search starts without a form to select.
    m_nSearchSelection = -1;
    // An empty text leaves search mode, as the edit's cue says, by rebuilding through Reload.
    if (m_strSearchText.isEmpty()) {
        Reload();
        return;
    }
    RunSearch();
}

void ReimbTreeView::OnBnClickedExitSearch()
{
    Reload();
}

void ReimbTreeView::SetReselection(int bid)
{
    m_nReselectBid = bid;
    // 0 means no load has claimed the re-selection yet.
    m_reselectLoad = 0;
}

void ReimbTreeView::ClaimReselection(int load)
{
    // Only the first load started or joined after SetReselection claims it. For example, after
    // SetReselection(42), loads 3 then 4 start: 3 claims, 4 finishing first gets -1, and 3 gets 42
    // and clears it.
    if (m_nReselectBid != -1 && m_reselectLoad == 0)
        m_reselectLoad = load;
}

void ReimbTreeView::StartLoad(QTreeWidgetItem* node)
{
    const QString text = node->text(0);
    // One load per node at a time; a load of a node that a rebuild removed no longer counts.
    if (m_loading.contains(text) && FindNodeByKey(m_loading.value(text).nodeKey)) {
        ClaimReselection(m_loading.value(text).load);
        return;
    }
    // Each load gets a higher number than any before it, so a finished callback can tell whether
    // it is still the newest load for its text.
    const int key = node->data(0, kNodeKeyRole).toInt();
    const int load = ++m_lastLoad;
    m_loading[text] = {key, load};
    ClaimReselection(load);
    // The node's old children are removed, and the placeholder stands in while the fetch runs.
    DeleteChildItems(m_tree, node);
    AddTreeChild(node, QStringLiteral("加载中..."), ReimbTreeIcons::ClosedFolder, ReimbTreeIcons::OpenFolder);
    QString year, month;
    const bool request = SplitTimeNode(text, year, month);
    // A text without a dash still runs an empty fetch, so its callback clears m_loading and the
    // re-selection, but FinishLoad is not called.
    TimeNodeLoader::Start(
        this, request ? MakeFetch(year, month) : [] { return QList<ReimbBillRecord>(); },
        [this, key, load, text, request](const QList<ReimbBillRecord>& forms) {
            const bool owner = m_reselectLoad == load;
            if (request)
                FinishLoad(key, forms, owner ? m_nReselectBid : -1);
            // The entry is removed only while it still names this load, so a newer load of the
            // same text keeps its entry.
            if (m_loading.value(text).load == load)
                m_loading.remove(text);
            if (owner)
                SetReselection(-1);
        });
}
