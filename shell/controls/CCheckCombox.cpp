/*
 * A combo box whose items carry check states in kCheckRole. The delegate paints a box beside each
 * item. An event filter on the list and its viewport toggles items on a press or the space bar,
 * and it swallows releases so the popup stays open. paintEvent draws the field with the summary
 * from RecalcText, which is cached in m_strText and rebuilt only after SetCheck clears
 * m_bTextUpdated.
 */
#include "shell/controls/CCheckCombox.h"

#include "core/Folders.h"
#include "shell/controls/CheckBoxPainter.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

// Every CCheckCombox writes this on each left click on an item, before the item toggles.
int g_nCheckComboLastClick = -1;

namespace {
constexpr int kCheckRole = Qt::UserRole;
const QString kAll = QStringLiteral("全部");

// One list item: a check box, then one blank and the text.
class CheckItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(option.font);
        QRect box = option.rect;
        box.setLeft(0);
        // The box spans x 0 to font height plus 5; for example, a 16 px font gives columns 0 to
        // 21, and the text starts at 22.
        box.setRight(metrics.height() + 6 - 1);
        box.adjust(0, 1, 0, -1);
        QRect textRect = option.rect;
        textRect.setLeft(box.right() + 1);
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->fillRect(box, pal.color(QPalette::Base));
        // Any non-zero item data draws as checked.
        DrawCheckBox(*painter, box.adjusted(2, 1, 0, -1), index.data(kCheckRole).toLongLong() != 0);
        painter->fillRect(textRect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The leading blank moves the text off the box, and the text is elided to fit the rest of
        // the row.
        const QString text = metrics.elidedText(QLatin1Char(' ') + index.data(Qt::DisplayRole).toString(),
                                                Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // Rows are font height plus 2, the same height that showPopup divides by.
        hint.setHeight(QFontMetrics(option.font).height() + 2);
        return hint;
    }
};
} // namespace

CCheckCombox::CCheckCombox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CheckItemDelegate(this));
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
}

int CCheckCombox::SetItemData(int index, qint64 data)
{
    if (index < 0 || index >= count())
        return CB_ERR;
    setItemData(index, data, kCheckRole);
    return 0;
}

qint64 CCheckCombox::GetItemData(int index) const
{
    if (index < 0 || index >= count())
        return CB_ERR;
    return itemData(index, kCheckRole).toLongLong();
}

int CCheckCombox::SetCheck(int index, bool checked)
{
    if (SetItemData(index, checked ? 1 : 0) == CB_ERR)
        return CB_ERR;
    // Clears the cache so the next paint rebuilds the summary, and repaints both the field and the
    // open list.
    m_bTextUpdated = false;
    update();
    view()->viewport()->update();
    return 0;
}

void CCheckCombox::SelectAll()
{
    for (int i = 0; i < count(); ++i)
        SetCheck(i, true);
}

void CCheckCombox::RecalcText()
{
    if (m_bTextUpdated)
        return;
    QStringList checked;
    for (int i = 0; i < count(); ++i) {
        if (GetItemData(i) != 0)
            checked.append(itemText(i));
    }
    // For example, checked items A and B give "A, B", and no checked items give an empty text.
    m_strText = checked.join(QLatin1String(kSeparator));
    // The test runs on the joined text, so any checked item whose text contains 全部 collapses the
    // whole summary to 全部.
    if (m_strText.contains(kAll))
        m_strText = kAll;
    m_bTextUpdated = true;
}

QString CCheckCombox::GetWindowText()
{
    RecalcText();
    return m_strText;
}

void CCheckCombox::Toggle(int index)
{
    if (index < 0 || index >= count())
        return;
    SetCheck(index, GetItemData(index) == 0);
    // Emitted only for toggles in the list, not for SetCheck or SelectAll.
    emit selChange();
}

void CCheckCombox::showPopup()
{
    // Fits about 500 px of rows; for example, 18 px rows give 27 visible items. Both max(1, …)
    // calls keep the divisor and the count above zero.
    const int itemHeight = std::max(1, fontMetrics().height() + 2);
    setMaxVisibleItems(std::max(1, 500 / itemHeight));
    view()->setMinimumWidth(static_cast<int>(180 * g_dDpiScale));
    QComboBox::showPopup();
}

bool CCheckCombox::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* list = view();
    if (watched == list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex index = list->indexAt(mouse->position().toPoint());
            if (index.isValid() && mouse->button() == Qt::LeftButton) {
                g_nCheckComboLastClick = index.row();
                Toggle(index.row());
            }
            return false; // the list's own highlight follows the mouse
        }
        // Releasing the button would close the list: keep it open while the user toggles.
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
            return true;
    } else if (watched == list && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // With no current item the row is -1 and Toggle ignores it. Returning true keeps the list
        // from handling the space itself.
        Toggle(list->currentIndex().row());
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void CCheckCombox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = GetWindowText();
    // The icon is cleared so that only the summary shows in the field.
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
