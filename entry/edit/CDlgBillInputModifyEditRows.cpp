// The repeated rows of the field editor: detail rows (goods lines or flights) and travel legs,
// with their add and delete buttons, and the saving of what was typed before a rebuild.
#include "entry/edit/CDlgBillInputModifyEdit.h"

#include "core/config/SystemSettingInfo.h"
#include "entry/edit/EditorTexts.h"
#include "shell/controls/CDateTimeCtrlEX.h"
#include "shell/controls/CXPGroupBox.h"
#include "shell/controls/Restrict_Edit.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {

// Delete buttons are squares pinned to the top-right corner of their row frame.
constexpr int kDeleteButtonSize = 20;
// The share of a detail cell its edit keeps when the label is long.
constexpr double kMinDetailEditShare = 1.0 / 3.0;
// The frame and the delete button are stored in a row's ctrls list under these keys, beside the
// labels, which use their cell keys.
const QString kFrameKey = QStringLiteral("ZRK_groupBox");
const QString kDeleteKey = QStringLiteral("ZRK_DelBtn");

// One input of a leg row: line is the sub-row inside the leg frame and column picks the left or
// right label line.
struct LegInput {
    const char* key;
    const char* label;
    bool date;
    int line;   // 0 to 2
    int column; // 0 left, 1 right
};
// Five inputs on three lines; the third line uses only the left column.
constexpr LegInput kLegInputs[] = {
    {"leaveDate", "出发日期:", true, 0, 0},  {"from", "出发地:", false, 0, 1},
    {"arriveDate", "到达日期:", true, 1, 0}, {"to", "到达地:", false, 1, 1},
    {"vehicle", "交通工具:", false, 2, 0},
};

// Any key other than the four named falls back to vehicle.
QString& LegField(AllopatryLeg& leg, const QString& key)
{
    if (key == QLatin1String("leaveDate"))
        return leg.leaveDate;
    if (key == QLatin1String("from"))
        return leg.from;
    if (key == QLatin1String("arriveDate"))
        return leg.arriveDate;
    if (key == QLatin1String("to"))
        return leg.to;
    return leg.vehicle;
}

// What a leg input holds: a blank date picker reads as no date at all.
QString LegInputText(const KeyedControl& input)
{
    // Any other input, and a picker that holds a date, gives the control's own text.
    if (const auto* picker = qobject_cast<const CDateTimeCtrlEX*>(input.control.data());
        picker && !picker->HasDate())
        return {};
    return input.Text();
}

// When several details share the key the last one's name wins; an unknown key gives an empty
// label.
QString FieldNameOfCell(const InvoiceFieldItem& definition, const QString& key)
{
    QString name;
    for (const InvoiceFieldDetail& detail : definition.details)
        if (detail.CloudName == key)
            name = detail.FieldName;
    return name;
}

} // namespace

// Each row gets a frame across the client width with its cells paired two per line, then comes the
// add button, then the group box around it all; returns the y below the group. The rows come from
// m_detailRows, which CollectDetailText saved before the rebuild, so typed text survives.
int CDlgBillInputModifyEdit::CreateDetailRows(int y, const QList<DetailRow>& rows,
                                              const InvoiceFieldItem& definition)
{
    const Metrics m = ComputeMetrics();
    const int sectionTop = y;
    y += 20;
    // Only the left edge and width of rowRect are used; its height stays 0.
    const QRect rowRect(m.L, 0, m.clientW - 20, 0);
    const int RL = rowRect.left() + 5;
    const int RW = rowRect.width() - 10;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int rowTop = y;
        QList<KeyedControl> ctrls, edits;
        auto* frame = NewControl<QGroupBox>(m_nNextCtrlId++, QStringLiteral("detailFrame:%1").arg(r));
        auto* remove = NewControl<QPushButton>(m_nNextDelBtnId, QStringLiteral("detailDelete:%1").arg(r));
        const int removeId = m_nNextDelBtnId++;
        remove->setText(QStringLiteral("X"));
        remove->setAutoDefault(false);
        // A lone row cannot be deleted.
        remove->setEnabled(rows.size() != 1);
        // removeId is captured by value because m_nNextDelBtnId has already moved on to the next
        // row.
        connect(remove, &QPushButton::clicked, this, [this, removeId] {
            // The button goes away in the rebuild, so the rebuild waits until its click is over.
            QMetaObject::invokeMethod(
                this, [this, removeId] { OnBnClickedDeleteRow(removeId); }, Qt::QueuedConnection);
        });
        ctrls.append({kFrameKey, frame});
        ctrls.append({kDeleteKey, remove});
        const DetailRow& cells = rows[r];
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const std::optional<DetailCell>& cell = cells[c];
            // Cells are placed by index, not by count: a none cell leaves its half of a line
            // empty, and when it is the even cell of a pair the odd cell stays on the current y
            // without a new line.
            if (!cell)
                continue;
            const int p = static_cast<int>(c % 2);
            if (p == 0)
                y += static_cast<int>(1.5 * m.rowH);
            const QString suffix = QStringLiteral("%1:%2").arg(r).arg(cell->key);
            const int labelLeft = RL + static_cast<int>(0.5 * p * RW);
            const int editRight = RL + static_cast<int>((0.5 * p + 0.45) * RW);
            const QString name = FieldNameOfCell(definition, cell->key);
            QLabel* label = NewLabel(m_nNextCtrlId++, QStringLiteral("detailLabel:") + suffix, name,
                                     Qt::AlignRight | Qt::AlignVCenter);
            // A long name takes the room it needs from its edit, which keeps a third of the cell.
            const int widest =
                editRight - 10 - static_cast<int>(kMinDetailEditShare * (editRight - labelLeft));
            const int labelRight = std::clamp(labelLeft + label->fontMetrics().horizontalAdvance(name) + 2,
                                              RL + static_cast<int>((0.5 * p + 0.15) * RW), widest);
            // A name still too wide is cut with an ellipsis, and the tooltip shows it in full.
            label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, labelRight - labelLeft));
            label->setToolTip(name);
            label->setGeometry(labelLeft, y, labelRight - labelLeft, m.rowH);
            auto* edit = NewControl<Restrict_Edit>(m_nNextCtrlId++, QStringLiteral("detail:") + suffix);
            const int editLeft = labelRight + 10;
            edit->setGeometry(editLeft, y, editRight - editLeft, m.rowH);
            edit->setText(cell->value);
            edit->setCursorPosition(0);
            ctrls.append({cell->key, label});
            edits.append({cell->key, edit});
        }
        // The frame reaches 1.5 row heights below the row's last line.
        y += static_cast<int>(1.5 * m.rowH);
        frame->setGeometry(rowRect.left(), rowTop, rowRect.width(), y - rowTop);
        remove->setGeometry(rowRect.right() + 1 - kDeleteButtonSize, rowTop, kDeleteButtonSize,
                            kDeleteButtonSize);
        // The frames and the group go to the bottom of the stacking order so the labels and edits
        // stay on top of them.
        frame->lower();
        m_grpDetail->lower();
        m_vecDetailRowCtrls.append(ctrls);
        m_vecDetailRowEdits.append(edits);
    }
    // A flights list gets its own button and group title; any other list uses its field name.
    const bool flights = definition.CloudName == QLatin1String("flights");
    m_btnAddDetail->setText(
        QStringLiteral("添加%1").arg(flights ? QStringLiteral("航程") : definition.FieldName));
    m_btnAddDetail->adjustSize();
    m_btnAddDetail->move(rowRect.left(), y + static_cast<int>(0.1 * m_btnAddDetail->height()));
    m_btnAddDetail->raise();
    // The add button is disabled once kMaxDetailRows rows exist.
    m_btnAddDetail->setEnabled(rows.size() < kMaxDetailRows);
    y += static_cast<int>(1.5 * m_btnAddDetail->height());
    m_grpDetail->setGeometry(0, sectionTop, m.clientW, y - sectionTop);
    m_grpDetail->SetText(flights ? QStringLiteral("航程信息") : definition.FieldName);
    return y;
}

// One row per stored leg, then the add-trip button and the travel group sized around them; returns
// the y below the group.
int CDlgBillInputModifyEdit::CreateTripSection(int y)
{
    const Metrics m = ComputeMetrics();
    const int sectionTop = y;
    y += 20;
    for (const AllopatryLeg& leg : m_vecLegs)
        y = CreateTripRow(y, leg);
    m_btnAddTrip->move(m.L, y + static_cast<int>(0.1 * m_btnAddTrip->height()));
    m_btnAddTrip->raise();
    y += static_cast<int>(1.5 * m_btnAddTrip->height());
    m_grpTravel->setGeometry(0, sectionTop, m.clientW, y - sectionTop);
    m_grpTravel->SetText(QStringLiteral("行程"));
    // The add button is disabled once kMaxLegs legs exist.
    m_btnAddTrip->setEnabled(m_vecLegs.size() < kMaxLegs);
    m_btnAddTrip->show();
    m_grpTravel->show();
    m_grpTravel->lower();
    return y;
}

// Each leg gets a frame 6 row heights tall. Worked: with W 780 the label lines sit at 10 + 117 =
// 127 and 10 + 507 = 517, every input is 234 - 10 = 224 wide, and the three input lines sit 1.5, 3
// and 4.5 row heights below the frame top.
int CDlgBillInputModifyEdit::CreateTripRow(int y, const AllopatryLeg& leg)
{
    const Metrics m = ComputeMetrics();
    const int L = 10;
    const int W = m.clientW - 20;
    const int lines[2] = {L + static_cast<int>(0.15 * W), L + static_cast<int>(0.65 * W)};
    const int E = static_cast<int>(0.3 * W);
    // The row index equals the leg's index in m_vecLegs, since the list was emptied at the start
    // of the build and grows by one per leg.
    const int row = static_cast<int>(m_vecLegRowCtrls.size());
    QList<KeyedControl> ctrls, edits;
    auto* frame = NewControl<QGroupBox>(m_nNextCtrlId++, QStringLiteral("legFrame:%1").arg(row));
    frame->setGeometry(L, y, W, 6 * m.rowH);
    auto* remove = NewControl<QPushButton>(m_nNextDelBtnId, QStringLiteral("legDelete:%1").arg(row));
    const int removeId = m_nNextDelBtnId++;
    remove->setText(QStringLiteral("X"));
    remove->setAutoDefault(false);
    remove->setEnabled(m_vecLegs.size() != 1);
    remove->setGeometry(L + W - kDeleteButtonSize, y, kDeleteButtonSize, kDeleteButtonSize);
    connect(remove, &QPushButton::clicked, this, [this, removeId] {
        QMetaObject::invokeMethod(
            this, [this, removeId] { OnBnClickedDeleteRow(removeId); }, Qt::QueuedConnection);
    });
    ctrls.append({kFrameKey, frame});
    ctrls.append({kDeleteKey, remove});
    // A copy, because LegField hands out a non-const reference.
    AllopatryLeg texts = leg;
    for (const LegInput& input : kLegInputs) {
        const QString key = QString::fromLatin1(input.key);
        const QString labelText = QString::fromUtf8(input.label);
        const int line = lines[input.column];
        const int top = y + static_cast<int>((1.5 + 1.5 * input.line) * m.rowH);
        const int labelW = static_cast<int>(TextWidth(labelText) * m.scale);
        const QString suffix = QStringLiteral("%1:%2").arg(row).arg(key);
        QLabel* label = NewLabel(m_nNextCtrlId++, QStringLiteral("legLabel:") + suffix, labelText,
                                 Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(line - labelW, top, labelW, m.rowH);
        QWidget* widget = nullptr;
        if (input.date) {
            auto* picker = NewControl<CDateTimeCtrlEX>(m_nNextCtrlId++, QStringLiteral("leg:") + suffix);
            if (const std::optional<QDate> date = LegDateFromText(LegField(texts, key)))
                picker->SetTime(*date);
            else
                picker->SetNoDate();
            widget = picker;
        } else {
            auto* edit = NewControl<Restrict_Edit>(m_nNextCtrlId++, QStringLiteral("leg:") + suffix);
            edit->setText(LegField(texts, key));
            edit->setCursorPosition(0);
            widget = edit;
        }
        widget->setGeometry(line + 10, top, E - 10, m.rowH);
        ctrls.append({key, label});
        edits.append({key, widget});
    }
    frame->lower();
    m_vecLegRowCtrls.append(ctrls);
    m_vecLegRowEdits.append(edits);
    // The next leg starts right below this frame, whatever the inputs used.
    return y + 6 * m.rowH;
}

// Rebuilds m_detailRows from the live edits only, so none cells that were skipped in layout are
// dropped and a row shrinks to its shown cells.
void CDlgBillInputModifyEdit::CollectDetailText()
{
    m_detailRows.clear();
    for (const QList<KeyedControl>& row : m_vecDetailRowEdits) {
        DetailRow cells;
        for (const KeyedControl& edit : row)
            cells.append(DetailCell{edit.key, edit.Text()});
        m_detailRows.append(cells);
    }
}

void CDlgBillInputModifyEdit::CollectLegTexts()
{
    m_vecLegs = CollectedLegs();
}

// Starts from the stored legs and overwrites each shown field, bounded by both counts; a blank
// date picker writes empty text.
QList<AllopatryLeg> CDlgBillInputModifyEdit::CollectedLegs() const
{
    QList<AllopatryLeg> legs = m_vecLegs;
    for (qsizetype i = 0; i < m_vecLegRowEdits.size() && i < legs.size(); ++i)
        for (const KeyedControl& input : m_vecLegRowEdits[i])
            LegField(legs[i], input.key) = LegInputText(input);
    return legs;
}

// Field and true-amount edits replace the snapshot SnapshotValue reads. Custom values are inserted
// into their map, which is not cleared, so a key keeps its last value.
void CDlgBillInputModifyEdit::SnapshotFieldValues()
{
    m_vecFieldSnapshot.clear();
    for (const QList<KeyedControl>* list : {&m_vecFieldEdits, &m_vecTrueAmountEdit})
        for (const KeyedControl& edit : *list) {
            InvoiceFieldItem item;
            item.CloudName = edit.key;
            item.value = edit.Text();
            m_vecFieldSnapshot.append(item);
        }
    for (const KeyedControl& edit : m_vecCustomEdits)
        m_mapCustomSnapshot.insert(edit.key, edit.Text());
}

// Must run while the old controls still exist, because all three read them; every rebuild destroys
// them.
void CDlgBillInputModifyEdit::SaveState()
{
    SnapshotFieldValues();
    CollectDetailText();
    CollectLegTexts();
}

void CDlgBillInputModifyEdit::Rebuild(RebuildKind kind)
{
    m_nRebuildKind = kind;
    CreateFieldControls();
}

// An empty cell for every detail of every field definition of the selected type, not only of its
// list field.
DetailRow CDlgBillInputModifyEdit::NewDetailRow() const
{
    DetailRow row;
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        if (type.InvoiceTypeName != GetSelectedTypeName())
            continue;
        for (const InvoiceFieldItem& definition : type.vecFields)
            for (const InvoiceFieldDetail& detail : definition.details)
                row.append(DetailCell{detail.CloudName, QString()});
    }
    return row;
}

// With no type selected there is no detail definition, so nothing happens.
void CDlgBillInputModifyEdit::OnBnClickedAddDetail()
{
    if (GetSelectedTypeName().isEmpty())
        return;
    SaveState();
    m_detailRows.append(NewDetailRow());
    Rebuild(RebuildKind::DetailEnd);
}

void CDlgBillInputModifyEdit::OnBnClickedAddTrip()
{
    SaveState();
    m_vecLegs.append(AllopatryLeg());
    Rebuild(RebuildKind::ContentEnd);
}

// Runs through the queued call, after the clicked button's signal has returned. When no row owns
// the id, the state is saved but nothing is rebuilt.
void CDlgBillInputModifyEdit::OnBnClickedDeleteRow(int id)
{
    SaveState();
    if (RemoveRowOf(id))
        CreateFieldControls();
}

// Drops the detail row or leg whose delete button has this id; false when none has it.
bool CDlgBillInputModifyEdit::RemoveRowOf(int id)
{
    // Checks every entry of a row, frames and labels included, not only the delete button.
    const auto rowOf = [id](const QList<QList<KeyedControl>>& rows) -> qsizetype {
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (const KeyedControl& entry : rows[r])
                if (entry.control && entry.control->property("ctrlId").toInt() == id)
                    return r;
        return -1;
    };
    // Detail rows are searched before legs. A row index past the saved rows removes nothing, but
    // the grid is still rebuilt.
    if (const qsizetype r = rowOf(m_vecDetailRowCtrls); r >= 0) {
        // Only the chosen row goes; empty rows stay.
        if (r < m_detailRows.size())
            m_detailRows.removeAt(r);
        m_nRebuildKind = RebuildKind::DetailEnd;
        return true;
    }
    if (const qsizetype r = rowOf(m_vecLegRowCtrls); r >= 0) {
        if (r < m_vecLegs.size())
            m_vecLegs.removeAt(r);
        m_nRebuildKind = RebuildKind::ContentEnd;
        return true;
    }
    return false;
}
