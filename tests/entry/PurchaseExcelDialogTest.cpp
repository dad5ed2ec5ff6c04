/*
 * Checks how the purchase Excel import dialog reads workbooks and where the rows go. A shared
 * fixture puts one rule on each row and is written as both .xlsx and .xls. ReadExcelRows runs off
 * the UI thread and splits rows into accepted and rejected lists. OnBnClickedImportExcel sends
 * them either into the dialog's own lists or into the document's queue and failed rows. A
 * file-dialog hook picks the files, and TearDown clears it.
 */
#include "EntryTestSupport.h"
#include "support/ExcelSheets.h"
#include "support/Sandbox.h"

#include "capture/ExcelImportRows.h"
#include "core/widgets/FileDialogs.h"
#include "entry/purchase/CDlgBillInput_ExcelInput.h"
#include "shell/CQuorvaneDoc.h"

#include <QFileDialog>

using qvtest::Cell;
using qvtest::RowCells;

namespace {

const QString kRequired = QStringLiteral("发票代码、发票号码、开票日期 为必填项");

// Rows 2 to 9 of the fixture, one rule each; reasons in row order ("" = accepted).
QList<Cell> FixtureCells()
{
    // Row 0 holds the note, row 1 the headings and row 3 is left empty, so a blank row lies inside
    // the used range.
    QList<Cell> cells = RowCells(0, {ExcelImportNote()}) + RowCells(1, ExcelImportHeadings());
    cells += RowCells(2, {"1100251100", "12345678", "2025-10-03", "1.00"});
    cells += RowCells(4, {"123456789", "12345678", "2025-10-03", "1.00"});
    cells += {{5, 0, 't', "1100251100"}, {5, 1, 't', "12345678"}, {5, 2, 'd', {}, 45721}}; // 2025-03-05
    cells += {{6, 0, 't', "1100251100"}, {6, 1, 't', "12345678"}, {6, 2, 'd', {}, 45940}}; // 2025-10-10
    cells += RowCells(7, {"1100253610", "12345678", "2025-10-03", "", "12345"});
    // The code and number are typed numbers here, not text.
    cells += {{8, 0, 'n', {}, 123456789012.0}, {8, 1, 'n', {}, 12345678}, {8, 2, 't', "2025-10-03"}};
    cells += RowCells(9, {"1100251100", "12345678"});
    cells += {{9, 2, 'b', {}}, {9, 3, 't', "1.00"}};
    return cells;
}

class PurchaseExcelDialogTest : public EntryTest {
protected:
    void TearDown() override
    {
        // Clearing the hook makes later tests open real file dialogs again.
        SetFileDialogHook({});
        EntryTest::TearDown();
    }
    void ChooseFiles(const QStringList& paths)
    {
        SetFileDialogHook([paths](QFileDialog&) { return paths; });
    }
    QString Book(const char* name)
    {
        // Each book goes into a fresh folder and is written as .xls or .xlsx by its extension.
        const QString path = qvtest::MakeTempFolder("books") + u'/' + QString::fromLatin1(name);
        const bool written = path.endsWith(".xls") ? qvtest::WriteXls(path, FixtureCells())
                                                   : qvtest::WriteXlsx(path, FixtureCells());
        EXPECT_TRUE(written);
        return path;
    }
    // Reads the fixture with one more cell.
    void ReadFixtureWith(const Cell& extra, QList<InvoiceElementInfo>& accepted, ExcelRowList& rejected)
    {
        const QString path = qvtest::MakeTempFolder("extra") + "/extra.xlsx";
        ASSERT_TRUE(qvtest::WriteXlsx(path, FixtureCells() << extra));
        // A return of 0 is taken as a successful read.
        ASSERT_EQ(qvtest::OffTheUiThread(
                      [&] { return CDlgBillInput_ExcelInput::ReadExcelRows(path, accepted, rejected); }),
                  0);
    }
};

TEST_F(PurchaseExcelDialogTest, EveryRowRuleReadsAlikeFromXlsxAndXls)
{
    struct Expected {
        QString code, date, reason;
    };
    const QList<Expected> rows = {
        {"1100251100", "2025-10-03", ""},
        {"", "", kRequired}, // a blank row inside the used range
        {"123456789", "2025-10-03", QStringLiteral("[发票代码] 格式不正确！")},
        {"1100251100", "2025-03-05", ""},
        {"1100251100", "2025-10-10", ""},
        {"1100253610", "2025-10-03", QStringLiteral("[校验码] 应由6位数字组成！")},
        {"123456789012", "2025-10-03", ""}, // a 12-digit code typed as a number
        {"1100251100", "", kRequired},      // a date-formatted blank is no date
    };
    for (const char* name : {"list.xlsx", "list.xls"}) {
        QList<InvoiceElementInfo> accepted;
        ExcelRowList rejected;
        ASSERT_EQ(qvtest::OffTheUiThread([&, path = Book(name)] {
                      return CDlgBillInput_ExcelInput::ReadExcelRows(path, accepted, rejected);
                  }),
                  0)
            << name;
        QList<InvoiceElementInfo> all;
        int a = 0, r = 0;
        // This rebuilds fixture order: a row expecting no reason takes the next accepted row, any
        // other the next rejected one. It relies on each list keeping sheet order.
        for (const Expected& row : rows)
            all << (row.reason.isEmpty() ? accepted.value(a++) : rejected.value(r++));
        ASSERT_EQ(accepted.size() + rejected.size(), rows.size()) << name;
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(all[i].invoiceCode, rows[i].code) << name << " row " << i;
            EXPECT_EQ(all[i].billingDate, rows[i].date) << name << " row " << i;
            EXPECT_EQ(all[i].errorText, rows[i].reason) << name << " row " << i;
        }
        // The number cell 12345678 must come back as plain digits.
        EXPECT_EQ(all[6].invoiceNumber, "12345678");
    }
}

TEST_F(PurchaseExcelDialogTest, RowsGoToTheChosenSinkOnly)
{
    const QString book = Book("list.xlsx");
    CQuorvaneDoc doc;
    InvoiceElementInfo earlier;
    earlier.invoiceCode = "earlier";
    doc.m_queRecognition.AppendExcelBatch({earlier});

    CDlgBillInput_ExcelInput lists;
    // With m_bCollectRows set, rows stay in the dialog and the document's queue is untouched.
    lists.m_bCollectRows = true;
    ChooseFiles({book});
    lists.OnBnClickedImportExcel();
    EXPECT_EQ(lists.result(), QDialog::Accepted);
    EXPECT_EQ(lists.m_vecAcceptedRows.size(), 4);
    EXPECT_EQ(lists.m_vecRejectedRows.size(), 4);
    EXPECT_EQ(doc.m_queRecognition.RowCount(), 1u);

    CDlgBillInput_ExcelInput queue;
    queue.m_pDoc = &doc;
    queue.OnBnClickedImportExcel();
    // With m_pDoc set, the queue holds the earlier row plus the four accepted. The four rejected
    // go to the document's failed rows, not the dialog.
    EXPECT_EQ(doc.m_queRecognition.RowCount(), 5u); // the earlier row stays queued
    EXPECT_EQ(doc.m_queRecognition.KindCount(), 2u);
    EXPECT_EQ(doc.m_vecFailedRows.size(), 4);
    EXPECT_TRUE(queue.m_vecAcceptedRows.isEmpty());

    bool asked = false;
    SetFileDialogHook([&](QFileDialog&) {
        asked = true;
        return QStringList{book};
    });
    CDlgBillInput_ExcelInput none;
    // With neither sink set, the import returns before any file dialog and the result stays 0.
    none.OnBnClickedImportExcel();
    EXPECT_FALSE(asked);
    EXPECT_EQ(none.result(), 0);
}

TEST_F(PurchaseExcelDialogTest, AnUnreadableBookKeepsTheDialogOpenAndTheRowsBeforeIt)
{
    const QString broken = qvtest::MakeTempFolder("broken") + "/broken.xlsx";
    ASSERT_TRUE(qvtest::WriteFile(broken, "not a workbook"));
    CDlgBillInput_ExcelInput dialog;
    dialog.m_bCollectRows = true;
    // The first book reads, then the broken one fails. The dialog stays open with the first book's
    // accepted rows.
    ChooseFiles({Book("first.xlsx"), broken});
    dialog.OnBnClickedImportExcel();
    EXPECT_EQ(boxes->Last(), QStringLiteral("打开excel文件失败！请重试！"));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_vecAcceptedRows.size(), 4);

    ChooseFiles({}); // a cancelled choice leaves the rejected rows alone
    dialog.OnBnClickedImportExcel();
    EXPECT_EQ(dialog.m_vecRejectedRows.size(), 4);

    // The next try starts empty: the first book's rows are not sent twice.
    ChooseFiles({Book("second.xlsx")});
    dialog.OnBnClickedImportExcel();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_vecAcceptedRows.size(), 4);
    EXPECT_EQ(dialog.m_vecRejectedRows.size(), 4);
}

TEST_F(PurchaseExcelDialogTest, AStrayCellFarDownOutsideTheListsColumnsAddsNoRows)
{
    QList<InvoiceElementInfo> accepted;
    ExcelRowList rejected;
    // Row 1048575 is the last row of an .xlsx sheet, counted from zero, and column 7 lies past the
    // list's columns.
    ReadFixtureWith({1048575, 7, 't', "stray"}, accepted, rejected);
    EXPECT_EQ(accepted.size(), 4);
    EXPECT_EQ(rejected.size(), 4);
}

TEST_F(PurchaseExcelDialogTest, AValueInTheSheetsLastRowRefusesEveryBlankRowBeforeIt)
{
    QList<InvoiceElementInfo> accepted;
    ExcelRowList rejected;
    ReadFixtureWith({1048575, 4, 't', "123456"}, accepted, rejected);
    EXPECT_EQ(accepted.size(), 4);
    // The expected count is 4 fixture rejections, plus 1048575 − 10 = 1048565 blank rows from row
    // 10 to the row before last, plus the last row itself.
    ASSERT_EQ(rejected.size(), 4 + (1048575 - 10) + 1); // the fixture's, the blank rows, the last one
    const InvoiceElementInfo blank = rejected.value(4);
    EXPECT_TRUE(IsBlankExcelRow(blank));
    EXPECT_EQ(blank.errorText, kRequired);
    // Every blank row is rejected alike, so the one before last equals the first blank.
    EXPECT_EQ(rejected.value(rejected.size() - 2), blank);
    EXPECT_EQ(rejected.value(rejected.size() - 1).checkCode, "123456");
    EXPECT_EQ(rejected.value(rejected.size() - 1).errorText, kRequired);

    // The view reports them all.
    ExcelRowList all;
    // Doubling the list shows an ExcelRowList keeps every one of these rows with nothing dropped.
    all << rejected << rejected;
    EXPECT_EQ(all.size(), 2 * rejected.size());
    EXPECT_EQ(all.value(rejected.size() + 4), blank);
}

TEST_F(PurchaseExcelDialogTest, TheTemplateIsSavedWhereTheUserChose)
{
    const QString target = qvtest::MakeTempFolder("template") + QStringLiteral("/发票录入模板.xlsx");
    State().PutFile("invoiceTemplate.xlsx", "template bytes");
    ChooseFiles({target});
    CDlgBillInput_ExcelInput dialog;
    // The template bytes from the service must land unchanged at the chosen path, and the dialog
    // closes as accepted.
    dialog.OnBnClickedDownloadTemplate();
    EXPECT_EQ(qvtest::ReadFile(target), QByteArray("template bytes"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
