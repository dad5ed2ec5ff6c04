/*
 * A modal, read-only popup listing goods lines as labelled text. Show copies the lines into
 * m_vecGoodsLines before exec, and showEvent builds the text from that member, so the member must
 * be filled before the dialog is shown. A process-wide runner, when set, takes the place of the
 * dialog so tests can capture the calls.
 */
#include "render/pages/CDlgShowVirtualImageSalesList.h"

#include "core/Folders.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

CDlgShowVirtualImageSalesList::Runner& TestRunner()
{
    // One function-local runner is shared by all calls; it stays empty until SetRunnerForTests.
    static CDlgShowVirtualImageSalesList::Runner runner;
    return runner;
}

const QList<QPair<QString, QString>>& CellLabels()
{
    // This order does not set the output order, which follows the cells of each line.
    static const QList<QPair<QString, QString>> labels = {
        {QStringLiteral("commodityName"), QStringLiteral("货物或应税劳务名称:")},
        {QStringLiteral("specificationModel"), QStringLiteral("规格型号:")},
        {QStringLiteral("unit"), QStringLiteral("单位:")},
        {QStringLiteral("quantity"), QStringLiteral("数量:")},
        {QStringLiteral("unitPrice"), QStringLiteral("单价:")},
        {QStringLiteral("amount"), QStringLiteral("金额:")},
        {QStringLiteral("taxRate"), QStringLiteral("税率:")},
        {QStringLiteral("tax"), QStringLiteral("税额:")},
    };
    return labels;
}

QString LabelOf(const QString& name)
{
    // The first exact match wins. An unknown name gives an empty label, and BuildText then skips
    // that cell.
    for (const auto& [key, label] : CellLabels()) {
        if (key == name)
            return label;
    }
    return {};
}

} // namespace

CDlgShowVirtualImageSalesList::CDlgShowVirtualImageSalesList(QWidget* parent)
    : QDialog(parent), m_editList(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("货物清单"));
    m_editList->setObjectName(QStringLiteral("m_editList"));
    m_editList->setProperty("controlId", kEditId);
    m_editList->setReadOnly(true);
    // NoWrap keeps each cell on one row, however long.
    m_editList->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_editList);
    // The size is scaled by g_dDpiScale. At 1.5 this gives 1215 x 787 (787.5 truncated).
    resize(static_cast<int>(810 * g_dDpiScale), static_cast<int>(525 * g_dDpiScale));
}

QString CDlgShowVirtualImageSalesList::BuildText(const GoodsLines& lines)
{
    QString text;
    for (const GoodsLine& line : lines) {
        // Every line gets the rule, so an empty line still shows as a rule with no cells under it.
        text += QStringLiteral("=========================================\r\n");
        for (const InvoiceFieldItem& cell : line) {
            const QString label = LabelOf(cell.FieldName);
            if (!label.isEmpty())
                text += label + cell.value + QStringLiteral("\r\n");
        }
    }
    return text;
}

void CDlgShowVirtualImageSalesList::showEvent(QShowEvent* event)
{
    // The edit shows plain line ends.
    m_editList->setPlainText(
        BuildText(m_vecGoodsLines).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QDialog::showEvent(event);
}

void CDlgShowVirtualImageSalesList::Show(QWidget* parent, const GoodsLines& lines)
{
    // A set std::function converts to true, so a runner replaces the dialog entirely.
    if (TestRunner()) {
        TestRunner()(parent, lines);
        return;
    }
    CDlgShowVirtualImageSalesList dialog(parent);
    dialog.m_vecGoodsLines = lines;
    dialog.exec();
}

void CDlgShowVirtualImageSalesList::SetRunnerForTests(Runner runner)
{
    // Passing an empty Runner brings back the real dialog.
    TestRunner() = std::move(runner);
}
