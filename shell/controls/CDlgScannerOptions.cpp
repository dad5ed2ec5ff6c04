/*
 * Shows the open scanner's options as an editable form and writes the edits back. The constructor
 * takes one copy of the option list and builds an editor for each option with MakeEditor, keyed by
 * option name in m_editors. On OK, accept calls SetEditedValues, which reads each editor back
 * through EditedValue, sends only the changed values under one library lock and rereads the
 * device. The reread list is then remembered for the model, or the offline message is shown when
 * the device was closed.
 */
#include "shell/controls/CDlgScannerOptions.h"

#include "core/widgets/MessageBox.h"
#include "platform/scanner/ScannerLibraryLock.h"
#include "platform/scanner/ScannerOptionMemory.h"
#include "platform/scanner/ScannerSource.h"
#include "shell/ConnectedScanner.h"
#include "shell/controls/SaneTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

namespace {

QString ChoiceText(const ScannerOption& option, const QVariant& value)
{
    // Numeric values go through double so they match the choice strings: 300 becomes "300" and
    // 12.50 becomes "12.5".
    return option.kind == ScannerOption::Kind::String ? value.toString() : QString::number(value.toDouble());
}

QString RowLabel(const ScannerOption& option)
{
    const QString title = SaneText(option.title);
    return option.unit.isEmpty() ? title : QStringLiteral("%1 (%2)").arg(title, option.unit);
}

} // namespace

CDlgScannerOptions::CDlgScannerOptions(std::shared_ptr<ScannerSource> source, QWidget* parent)
    : QDialog(parent), m_source(std::move(source)), m_options(m_source->Options())
{
    setWindowTitle(QStringLiteral("扫描仪设置 - %1").arg(m_source->Model()));
    auto* form = new QWidget;
    auto* rows = new QFormLayout(form);
    for (const ScannerOption& option : m_options) {
        QWidget* editor = MakeEditor(option);
        editor->setObjectName(option.name);
        editor->setToolTip(SaneText(option.description));
        // A later option with the same name would replace the earlier editor in the map.
        m_editors.insert(option.name, editor);
        rows->addRow(RowLabel(option), editor);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgScannerOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgScannerOptions::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    resize(520, 560);
}

QWidget* CDlgScannerOptions::MakeEditor(const ScannerOption& option)
{
    // The order of these checks matters: a Bool is always a check box, and any choice list wins
    // over ranges whatever the kind.
    if (option.kind == ScannerOption::Kind::Bool) {
        auto* box = new QCheckBox;
        box->setChecked(option.value.toBool());
        return box;
    }
    if (!option.choices.isEmpty()) {
        // A word list shows the catalogue's words; the driver's own stays the item's data.
        auto* combo = new QComboBox;
        for (const QString& choice : option.choices)
            combo->addItem(option.kind == ScannerOption::Kind::String ? SaneText(choice) : choice, choice);
        // If the current value is not among the choices, findData gives -1 and no item is
        // selected.
        combo->setCurrentIndex(combo->findData(ChoiceText(option, option.value)));
        return combo;
    }
    if (option.kind == ScannerOption::Kind::Int) {
        auto* spin = new QSpinBox;
        // Without a range the spin box allows the whole int range; ranged bounds are truncated by
        // int().
        spin->setRange(option.hasRange ? int(option.minimum) : INT_MIN,
                       option.hasRange ? int(option.maximum) : INT_MAX);
        spin->setSingleStep(option.step > 0 ? int(option.step) : 1);
        spin->setValue(option.value.toInt());
        return spin;
    }
    if (option.kind == ScannerOption::Kind::Fixed) {
        auto* spin = new QDoubleSpinBox;
        spin->setDecimals(2);
        spin->setRange(option.hasRange ? option.minimum : -32768.0,
                       option.hasRange ? option.maximum : 32767.0);
        spin->setSingleStep(option.step > 0 ? option.step : 1.0);
        spin->setValue(option.value.toDouble());
        return spin;
    }
    // Any other kind is edited as plain text.
    auto* edit = new QLineEdit(option.value.toString());
    return edit;
}

QVariant CDlgScannerOptions::EditedValue(const ScannerOption& option) const
{
    QWidget* editor = m_editors.value(option.name);
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        return box->isChecked();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The item data holds the driver's own word, converted back to the option's kind so that
        // an unchanged choice compares equal with option.value.
        const QString text = combo->currentData().toString();
        if (option.kind == ScannerOption::Kind::Int)
            return text.toInt();
        if (option.kind == ScannerOption::Kind::Fixed)
            return text.toDouble();
        return text;
    }
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        return spin->value();
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
        return spin->value();
    // Only the line edit remains of the five editor types MakeEditor builds.
    return qobject_cast<QLineEdit*>(editor)->text();
}

std::optional<QList<ScannerOption>> CDlgScannerOptions::SetEditedValues()
{
    // One hold of the library, so that the values read back come from the device as it was set.
    const ScannerLibraryLock lock;
    if (!m_source->IsOpen())
        return std::nullopt;
    for (const ScannerOption& option : m_options) {
        const QVariant value = EditedValue(option);
        // Only values that differ from the list read at construction are sent; an untouched Int
        // option at 300 compares equal and makes no call.
        if (value != option.value)
            m_source->SetOption(option.name, value);
    }
    // What the device holds now, after its own rounding and dependencies.
    return m_source->Options();
}

void CDlgScannerOptions::accept()
{
    const std::optional<QList<ScannerOption>> held = SetEditedValues();
    if (!held) {
        ShowScannerOffline(this);
        // Rejecting tells the caller that nothing was set or remembered.
        QDialog::reject();
        return;
    }
    if (!RememberScannerOptions(m_source->Model(), *held))
        ShowMessageBox(this, QStringLiteral("扫描仪设置保存失败，请检查文件权限！"), QMessageBox::Ok,
                       QMessageBox::Critical);
    // A failed save still accepts, because the values are already set on the device.
    QDialog::accept();
}
