/*
 * Makes a QTableWidget behave like a row-based report list. A CHeaderCtrlCl serves as the header,
 * and a delegate sends every cell to DrawItem. Check state and 64-bit item data live in custom
 * roles on each row's column-0 item, and text colours sit in per-row and per-cell lists consulted
 * while drawing. InsertColumn keeps header captions, alignment codes and the two recorded width
 * vectors beside the real columns. Row heights follow m_nRowHeight through ApplyMetrics, which
 * runs at construction and on each show. SetExtendedStyle switches check boxes, movable columns
 * and the grid.
 */
#include "shell/controls/CListCtrlCl.h"

#include "core/Folders.h"
#include "core/FontMapping.h"
#include "shell/controls/CheckBoxPainter.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// Roles above Qt::UserRole stay clear of the text and display roles.
constexpr int kCheckRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;
// Background for even rows that are not highlighted.
const QColor kZebra(224, 244, 255);

template <typename Pred> ListTextColor* FindEntry(std::vector<ListTextColor>& list, Pred pred)
{
    auto it = std::find_if(list.begin(), list.end(), pred);
    // The pointer points into the vector and is valid only until the vector grows.
    return it == list.end() ? nullptr : &*it;
}
} // namespace

// Hands every cell to the list's own drawing.
class ListCellDelegate : public QStyledItemDelegate {
public:
    explicit ListCellDelegate(CListCtrlCl* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option's selection and focus state is ignored; DrawItem works out the highlight
        // itself.
        m_list->DrawItem(*painter, option.rect, index.row(), index.column());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // Every row is given m_nRowHeight, at least 1 pixel.
        hint.setHeight(std::max(1, m_list->m_nRowHeight));
        return hint;
    }

private:
    CListCtrlCl* m_list;
};

// The header is created with the list as its Qt parent, and the list keeps a reference to it.
CListCtrlCl::CListCtrlCl(QWidget* parent) : QTableWidget(parent), m_Header(*new CHeaderCtrlCl(this))
{
    setHorizontalHeader(&m_Header);
    setItemDelegate(new ListCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(&m_Header, &QHeaderView::sectionMoved, this, [this] { emit columnOrderChanged(); });
    // Scrolling takes the focus, so an editor placed over a cell loses it.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { setFocus(); });
    // Runs after the header is installed, because ApplyMetrics also repaints the header.
    ApplyMetrics();
}

void CListCtrlCl::AutoSizeColumnsFrom(int firstColumn)
{
    // Each column is resized three times, so repaints stay off until the loop ends.
    setUpdatesEnabled(false);
    for (int column = firstColumn; column < GetColumnCount(); ++column) {
        SetColumnWidth(column, LVSCW_AUTOSIZE);
        const int content = GetColumnWidth(column);
        SetColumnWidth(column, LVSCW_AUTOSIZE_USEHEADER);
        // The final width is the larger of content and header, for example content 80 and header
        // 60 give 80. SetColumnWidth records both in the width vectors.
        SetColumnWidth(column, std::max(content, GetColumnWidth(column)));
    }
    setUpdatesEnabled(true);
}

void CListCtrlCl::ApplyMetrics()
{
    // Besides the default size for new rows, every existing row is set too, so all rows end up at
    // the same height.
    const int rowHeight = std::max(1, m_nRowHeight);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, rowHeight);
    updateGeometries();
    m_Header.viewport()->update();
    viewport()->update();
}

void CListCtrlCl::showEvent(QShowEvent* event)
{
    ApplyMetrics();
    QTableWidget::showEvent(event);
}

QFont CListCtrlCl::CellFont() const
{
    return MakeWindowsFont(QStringLiteral("宋体"), m_nFontHeight);
}

int CListCtrlCl::InsertColumn(int column, const QString& caption, int format, int width)
{
    m_Header.m_arrCaptions.append(caption);
    m_vecItemWidth.push_back(width);
    m_vecHeaderWidth.push_back(width);
    // LVCFMT_LEFT gives code '0', which the header draws left-aligned; anything else gives '1',
    // centred.
    m_Header.m_strAlign.append(format == LVCFMT_LEFT ? QLatin1Char('0') : QLatin1Char('1'));
    // A column beyond the end is appended and a negative one becomes 0.
    const int at = std::clamp(column, 0, columnCount());
    insertColumn(at);
    setHorizontalHeaderItem(at, new QTableWidgetItem(caption));
    // A negative width keeps the default section width.
    if (width >= 0)
        setColumnWidth(at, width);
    return at;
}

int CListCtrlCl::InsertColumnAutoWidth(int column, const QString& caption, int mode)
{
    m_Header.SetColumnImageMode(column, caption, mode);
    const QFontMetrics metrics(font());
    QString text = caption;
    int width = 100;
    // In mode 1 the header item text becomes a run of '0's at least 100 pixels wide, while the
    // header draws the image. The 1000-character cap stops the loop should the advance never grow.
    if (mode == 1) {
        text.clear();
        while (metrics.horizontalAdvance(text) < 100 && text.size() < 1000)
            text += QLatin1Char('0');
    } else if (mode == 2 || mode == 3) {
        // Modes 2 and 3 take the caption width plus half the header height. For example, a
        // 60-pixel caption under a 20-pixel header gives 70, and the text is padded with spaces to
        // that width.
        width =
            static_cast<int>(metrics.horizontalAdvance(caption) + static_cast<int>(m_Header.m_fHeight) * 0.5);
        while (metrics.horizontalAdvance(text) < width && text.size() < caption.size() + 1000)
            text += QLatin1Char(' ');
    }
    return InsertColumn(column, text, LVCFMT_LEFT, width);
}

void CListCtrlCl::DeleteColumn(int column)
{
    // Each list is checked on its own, so a column missing from one of them is still removed from
    // the others.
    if (column >= 0 && column < m_Header.m_arrCaptions.size())
        m_Header.m_arrCaptions.removeAt(column);
    if (column >= 0 && column < static_cast<int>(m_vecItemWidth.size()))
        m_vecItemWidth.erase(m_vecItemWidth.begin() + column);
    if (column >= 0 && column < static_cast<int>(m_vecHeaderWidth.size()))
        m_vecHeaderWidth.erase(m_vecHeaderWidth.begin() + column);
    removeColumn(column);
}

bool CListCtrlCl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return false;
    // Both the content and the header text are measured with the cell font, plus 10 pixels of
    // padding.
    const QFontMetrics metrics(CellFont());
    if (width == LVSCW_AUTOSIZE) {
        int widest = 0;
        for (int row = 0; row < rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(GetItemText(row, column)));
        width = widest + 10;
        if (column < static_cast<int>(m_vecItemWidth.size()))
            m_vecItemWidth[column] = width;
    } else if (width == LVSCW_AUTOSIZE_USEHEADER) {
        const QTableWidgetItem* header = horizontalHeaderItem(column);
        width = metrics.horizontalAdvance(header ? header->text() : QString()) + 10;
        if (column < static_cast<int>(m_vecHeaderWidth.size()))
            m_vecHeaderWidth[column] = width;
    } else if (column == columnCount() - 1) {
        // The last column takes up whatever the recorded widths leave of the client width.
        int sum = 0;
        // Sums the larger recorded width of every column. For example, a sum of 300 in a 400-pixel
        // viewport turns a requested 50 into 150.
        for (size_t i = 0; i < m_vecItemWidth.size() && i < m_vecHeaderWidth.size(); ++i)
            sum += std::max(m_vecItemWidth[i], m_vecHeaderWidth[i]);
        const int clientRight = viewport()->width();
        if (sum < clientRight)
            width += clientRight - sum;
    }
    // Negative widths become 0.
    setColumnWidth(column, std::max(0, width));
    return true;
}

QTableWidgetItem* CListCtrlCl::EnsureItem(int row, int column)
{
    // Out of range gives nullptr, which the setters turn into false.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        // Cells are only enabled and selectable, never editable in place.
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, cell);
    }
    return cell;
}

int CListCtrlCl::InsertItem(int row, const QString& text)
{
    const int at = std::clamp(row, 0, rowCount());
    insertRow(at);
    setRowHeight(at, std::max(1, m_nRowHeight));
    if (QTableWidgetItem* cell = EnsureItem(at, 0)) {
        cell->setText(text);
        // New rows start unchecked.
        cell->setData(kCheckRole, 0);
    }
    return at;
}

bool CListCtrlCl::SetItemText(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = EnsureItem(row, column);
    if (!cell)
        return false;
    cell->setText(text);
    return true;
}

QString CListCtrlCl::GetItemText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

bool CListCtrlCl::DeleteItem(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    removeRow(row);
    return true;
}

bool CListCtrlCl::DeleteAllItems()
{
    // The colour entries are cleared together with the rows.
    m_lstRowTextColor.clear();
    m_lstItemTextColor.clear();
    setRowCount(0);
    return true;
}

int CListCtrlCl::GetCheck(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    // A row without a column-0 item reads as unchecked.
    return cell ? cell->data(kCheckRole).toInt() : 0;
}

bool CListCtrlCl::SetCheck(int row, bool checked)
{
    QTableWidgetItem* cell = EnsureItem(row, 0);
    if (!cell)
        return false;
    cell->setData(kCheckRole, checked ? 1 : 0);
    return true;
}

bool CListCtrlCl::SetItemData(int row, qint64 data)
{
    QTableWidgetItem* cell = EnsureItem(row, 0);
    if (!cell)
        return false;
    cell->setData(kDataRole, data);
    return true;
}

qint64 CListCtrlCl::GetItemData(int row) const
{
    const QTableWidgetItem* cell = item(row, 0);
    return cell ? cell->data(kDataRole).toLongLong() : 0;
}

int CListCtrlCl::GetSelectedItem() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With single selection this is the selected row, or -1 when none is selected.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CListCtrlCl::SelectItem(int row)
{
    // Any out-of-range row clears the selection.
    if (row < 0 || row >= rowCount())
        clearSelection();
    else
        selectRow(row);
}

QRect CListCtrlCl::GetSubItemRect(int row, int column) const
{
    const QRect cell = visualRect(model()->index(row, column));
    // visualRect is in viewport coordinates; the viewport's offset turns it into the list's own
    // coordinates.
    return cell.translated(viewport()->geometry().topLeft());
}

bool CListCtrlCl::EnableWindow(bool enable)
{
    // Returns whether the list was disabled before the call. The header's flag switches its
    // gradient to grey.
    const bool wasDisabled = !isEnabled();
    m_Header.m_bEnabled = enable;
    m_Header.viewport()->update();
    setEnabled(enable);
    return wasDisabled;
}

bool CListCtrlCl::SetRowTextColor(int row, const QColor& color)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Keeps one entry per row; setting the same row again replaces its colour.
    if (ListTextColor* entry =
            FindEntry(m_lstRowTextColor, [row](const ListTextColor& e) { return e.nRow == row; }))
        entry->color = color;
    else
        m_lstRowTextColor.push_back({row, -1, color});
    return true;
}

bool CListCtrlCl::SetItemTextColor(int row, int column, const QColor& color)
{
    // The column is checked against the header's section count.
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_Header.count())
        return false;
    if (ListTextColor* entry = FindEntry(m_lstItemTextColor, [row, column](const ListTextColor& e) {
            return e.nRow == row && e.nColumn == column;
        }))
        entry->color = color;
    else
        m_lstItemTextColor.push_back({row, column, color});
    return true;
}

unsigned CListCtrlCl::SetExtendedStyle(unsigned style)
{
    // Returns the previous style bits.
    const unsigned previous = m_dwExStyle;
    m_dwExStyle = style;
    m_Header.m_bHasCheckBox = (style & LVS_EX_CHECKBOXES) != 0;
    m_Header.setSectionsMovable((style & LVS_EX_HEADERDRAGDROP) != 0);
    setShowGrid((style & LVS_EX_GRIDLINES) != 0);
    m_Header.viewport()->update();
    viewport()->update();
    return previous;
}

void CListCtrlCl::SetHeaderCheckState(bool checked)
{
    m_Header.m_bChecked = checked;
    m_Header.viewport()->update();
}

bool CListCtrlCl::LoadCheckBoxImage(int id)
{
    return m_Header.SetColumnImage(id);
}

bool CListCtrlCl::LoadCheckBoxImage(const QString& path)
{
    return m_Header.SetColumnImage(path);
}

int CListCtrlCl::GetRowsPerPage() const
{
    // For example, height 300, scale 1, header 20 and rows 20 give 261/20, truncated to 13; the
    // result is never below 1.
    const double rows =
        (height() - 19 * g_dDpiScale - static_cast<int>(m_Header.m_fHeight)) / std::max(1, m_nRowHeight);
    return std::max(1, static_cast<int>(rows));
}

void CListCtrlCl::BeginCellEdit(int row, int column, const QRect& cell, const QRect& placement,
                                QLineEdit* editor)
{
    // A null editor is ignored.
    if (!editor)
        return;
    const int x = cell.left() + placement.left();
    const int y = cell.top() + placement.top();
    const int right = placement.left() + placement.width();
    // The editor starts at the cell offset by placement's origin, and its width is cut at
    // placement's right edge. For example, cell.left 100 and placement.left 10 give x 110; a
    // placement width of 150 caps the width at 50.
    editor->setGeometry(x, y, std::min(cell.width(), right - x), cell.height());
    editor->setText(GetItemText(row, column));
    editor->setFocus();
    // Focus goes to the editor with all its text selected, so typing replaces the old text.
    editor->selectAll();
    editor->show();
    editor->update();
}

bool CListCtrlCl::IsRowHighlighted(int row) const
{
    // Selected rows show highlighted only while the list has focus, or always when
    // m_bShowSelAlways is set.
    return selectionModel()->isRowSelected(row, QModelIndex()) && (hasFocus() || m_bShowSelAlways);
}

QColor CListCtrlCl::CellBackground(int row) const
{
    if (IsRowHighlighted(row))
        return palette().color(QPalette::Active, QPalette::Highlight);
    // Rows that are not highlighted alternate between the zebra colour on even rows and the
    // palette base on odd rows.
    return row % 2 == 0 ? kZebra : palette().color(QPalette::Active, QPalette::Base);
}

QColor CListCtrlCl::CellTextColor(int row, int column) const
{
    // The highlight text colour overrides custom colours; otherwise a cell entry beats a row
    // entry, and both beat the default.
    if (IsRowHighlighted(row))
        return palette().color(QPalette::Active, QPalette::HighlightedText);
    for (const ListTextColor& e : m_lstItemTextColor) {
        if (e.nRow == row && e.nColumn == column)
            return e.color;
    }
    for (const ListTextColor& e : m_lstRowTextColor) {
        if (e.nRow == row)
            return e.color;
    }
    return m_clrDefaultText;
}

QRect CListCtrlCl::CheckBoxRect(const QRect& cell) const
{
    const int h = cell.height();
    QRect box = cell;
    // The box is centred across the cell and inset by a fifth top and bottom. For example, a 60×20
    // cell starts at x+20, with y from 4 to 16.
    box.setLeft(cell.left() + static_cast<int>((cell.width() - h) * 0.5));
    box.adjust(0, h / 5, 0, -(h / 5));
    return box;
}

void CListCtrlCl::DrawItem(QPainter& painter, const QRect& cell, int row, int column) const
{
    // save and restore keep the clip, font and pen from spilling into the next cell.
    painter.save();
    painter.setClipRect(cell);
    painter.fillRect(cell, CellBackground(row));
    if (column == 0 && (m_dwExStyle & LVS_EX_CHECKBOXES)) {
        const int check = GetCheck(row);
        // Only check values 0 and 1 draw a box; any other value draws none.
        if (check == 0 || check == 1)
            DrawCheckBox(painter, CheckBoxRect(cell), check == 1);
    }
    painter.setFont(CellFont());
    painter.setPen(CellTextColor(row, column));
    const QRect textRect = cell.translated(1, (cell.height() - painter.fontMetrics().height()) / 2);
    // Cell texts are drawn literally and always left-aligned.
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, GetItemText(row, column).left(8192));
    painter.restore();
}

bool CListCtrlCl::ToggleCheck(int row)
{
    // Returns false whenever the list does not toggle checks itself, has no check boxes, or the
    // row is invalid, so the caller lets the base class handle the event.
    if (!m_bToggleChecksItself || !(m_dwExStyle & LVS_EX_CHECKBOXES) || row < 0 || row >= rowCount())
        return false;
    // Any value other than 1 becomes checked.
    const bool checked = GetCheck(row) != 1;
    SetCheck(row, checked);
    viewport()->update();
    emit itemCheckChanged(row, checked);
    return true;
}

void CListCtrlCl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A left click inside column 0's check square toggles the check; the event still reaches the
    // base class, so the row is selected too.
    if (index.isValid() && index.column() == 0 && event->button() == Qt::LeftButton &&
        CheckBoxSquare(CheckBoxRect(visualRect(index))).contains(event->position().toPoint()))
        ToggleCheck(index.row());
    QTableWidget::mousePressEvent(event);
}

void CListCtrlCl::keyPressEvent(QKeyEvent* event)
{
    // Space is consumed only when it actually toggled the current row.
    if (event->key() == Qt::Key_Space && ToggleCheck(currentRow()))
        return;
    QTableWidget::keyPressEvent(event);
}

void CListCtrlCl::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    // The highlight depends on focus, so a change of focus repaints the rows.
    viewport()->update();
}

void CListCtrlCl::focusOutEvent(QFocusEvent* event)
{
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}
