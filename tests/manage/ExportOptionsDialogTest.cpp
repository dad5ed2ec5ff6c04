/*
 * Drives the export options dialog as a user would. It checks the name the dialog proposes, the
 * state of its controls, and what accepting leaves in its members and in the published settings.
 * Controls are found by their numeric id used as object name, and choices are made by setting a
 * combo's index and emitting its activation signals. Message boxes are captured by a recorder that
 * can queue answers. The fixture pins the server date, resets export settings after each test, and
 * keeps a FailUiThreadTransfers member alive for the test's length.
 */
#include "ManageTestSupport.h"

#include "core/config/SystemSettingInfo.h"
#include "manage/export/CCDlgBillManageExportDoc.h"
#include "support/MessageBoxRecorder.h"
#include "support/Sandbox.h"
#include "support/UiThreadTransfers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using qvtest::Field;
using Dlg = CCDlgBillManageExportDoc;

class ExportOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { qvtest::FixServerDate(); }
    void TearDown() override { qvtest::ResetExportSettings(); }

    const qvtest::FailUiThreadTransfers m_uiThreadCheck;

    template <class W> static W* Control(Dlg& dialog, int id)
    {
        // Controls carry their id number as object name, so the lookup uses that text.
        return dialog.findChild<W*>(QString::number(id));
    }
    static QString Name(Dlg& dialog) { return dialog.m_pFileNameEdit->text(); }
    // Picks a file type as the user does, through the dialog's type list.
    static void ChooseType(Dlg& dialog, int type)
    {
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        // Type ids start at 1 while combo indexes start at 0. The activation signals are emitted
        // by hand because setCurrentIndex emits neither.
        combo->setCurrentIndex(type - 1);
        emit combo->activated(type - 1);
        emit combo->textActivated(combo->currentText());
    }
    static void ChooseTemplate(Dlg& dialog, int index)
    {
        auto* combo = Control<QComboBox>(dialog, Dlg::kIdTemplate);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    static void UseTemplates(const QStringList& names)
    {
        // Each template gets three columns, and the third one's header is the template name, which
        // the column test later reads back as auxText.
        g_SystemSetting.vecExportTemplate.clear();
        for (const QString& name : names)
            g_SystemSetting.vecExportTemplate.append(
                qvtest::ColumnTemplate(name, {Field("invoiceCode", "发票代码"), Field("invoiceLists", "明细"),
                                              Field("amount", name)}));
    }
};

TEST_F(ExportOptionsDialogTest, OpensOnTheFirstTemplateAndFollowsTheChosenOne)
{
    UseTemplates({"A", "B"});
    Dlg dialog;
    // The dialog opens on the first template and proposes its name plus the date, with the invoice
    // box checked and locked.
    EXPECT_EQ(Name(dialog), QStringLiteral("A_20250808"));
    EXPECT_EQ(dialog.m_ExportTemplate.name, "A");
    EXPECT_EQ(Control<QComboBox>(dialog, Dlg::kIdTemplate)->currentText(), "A");
    EXPECT_TRUE(Control<QCheckBox>(dialog, Dlg::kIdInvoice)->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dialog, Dlg::kIdInvoice)->isEnabled());
    EXPECT_TRUE(dialog.IsProposedNameUntouched());

    ChooseTemplate(dialog, 1);
    EXPECT_EQ(Name(dialog), QStringLiteral("B_20250808"));
    EXPECT_EQ(dialog.m_ExportTemplate, g_SystemSetting.vecExportTemplate[1]);
    // Typing over the proposal marks the name as touched.
    dialog.m_pFileNameEdit->setText(QStringLiteral("mine"));
    EXPECT_FALSE(dialog.IsProposedNameUntouched());
}

TEST_F(ExportOptionsDialogTest, ImageTypesProposeImageNamesAndPageModes)
{
    Dlg dialog;
    // Three empty records give three position-numbered names for the single-page JPG type.
    dialog.m_vecRecords = QList<InvoiceRecord>(3);
    ChooseType(dialog, Dlg::kTypeJpg);
    EXPECT_EQ(Name(dialog),
              QStringLiteral("发票影像_202508080001、发票影像_202508080002、发票影像_202508080003"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, Dlg::kIdSinglePage)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dialog, Dlg::kIdMultiPage)->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(dialog, Dlg::kIdAnnex)->isEnabled());
    EXPECT_FALSE(Control<QComboBox>(dialog, Dlg::kIdTemplate)->isEnabled());
    // Page mode 1 goes with the single-page button and 2 with the multi-page one, as the checks
    // around each switch show.
    EXPECT_EQ(dialog.m_nPageMode, 1);

    ChooseType(dialog, Dlg::kTypePdf);
    EXPECT_EQ(Name(dialog), QStringLiteral("发票影像_20250808"));
    EXPECT_TRUE(Control<QRadioButton>(dialog, Dlg::kIdMultiPage)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(dialog, Dlg::kIdSinglePage)->isChecked());
    EXPECT_EQ(dialog.m_nPageMode, 2);
    Control<QRadioButton>(dialog, Dlg::kIdSinglePage)->click();
    EXPECT_EQ(dialog.m_nPageMode, 1);
    // After the switch back to single page, BuildImageFileName gives the name already shown in the
    // edit.
    EXPECT_EQ(dialog.BuildImageFileName(), Name(dialog));

    ChooseType(dialog, Dlg::kTypeExcel);
    // Excel with no template chosen proposes the no-template name.
    EXPECT_EQ(Name(dialog), QStringLiteral("未选择模板_20250808"));
}

TEST_F(ExportOptionsDialogTest, ExcelNeedsATemplate)
{
    qvtest::MessageBoxRecorder boxes;
    Dlg dialog;
    EXPECT_EQ(Name(dialog), QStringLiteral("未选择模板_20250808"));
    dialog.setDirectory(qvtest::MakeTempFolder());
    dialog.show();
    // Accepting without a template shows one message and keeps the dialog open.
    dialog.accept();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("未选择导出模板!")});
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ExportOptionsDialogTest, AnExistingWorkbookIsReplacedOnlyOnYesAndNeverDeletedEarly)
{
    UseTemplates({"A"});
    const QString folder = qvtest::MakeTempFolder();
    const QString existing = folder + QStringLiteral("/n.xlsx");
    ASSERT_TRUE(qvtest::WriteFile(existing, "old"));
    qvtest::MessageBoxRecorder boxes;
    Dlg dialog;
    dialog.setDirectory(folder);
    dialog.show();
    dialog.m_pFileNameEdit->setText(QStringLiteral("n"));

    // Answering No keeps the dialog open, the old file in place and the typed name unchanged.
    boxes.QueueAnswer(QMessageBox::No);
    dialog.accept();
    EXPECT_EQ(boxes.Last(), QStringLiteral("该文件已存在,是否替换?"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QFile::exists(existing));
    EXPECT_EQ(Name(dialog), "n");

    boxes.QueueAnswer(QMessageBox::Yes);
    dialog.accept();
    // On Yes the dialog accepts, yet the old book still holds its old content; the full path is
    // the folder, the name and the extension.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The writer replaces it once the new book is whole; a failed export keeps it.
    EXPECT_EQ(qvtest::ReadFile(existing), "old");
    EXPECT_EQ(dialog.GetPathName() + dialog.m_strFileExt, existing);
    EXPECT_EQ(dialog.m_nSheetKind, 1);
}

TEST_F(ExportOptionsDialogTest, AcceptingExcelRebuildsTheExportColumns)
{
    const QList<std::pair<QString, QString>> goods{{"commodityName", "名称"}, {"amount", "金额"}};
    // Each case gives a type table and the number of sub-rows the goods-list column should get.
    struct Case {
        QList<InvoiceTypeFields> types;
        int expectedSubRows;
    } cases[] = {
        // The first type has no goods list: a later type's is taken.
        {{qvtest::InvoiceType("火车票", 20, {Field("trainNumber", "车次")}),
          qvtest::InvoiceType("专票", 1, {Field("invoiceCode", "代码"), qvtest::GoodsList(goods)})},
         2},
        {{qvtest::InvoiceType("火车票", 20, {Field("trainNumber", "车次")})}, 0},
    };
    for (const Case& c : cases) {
        UseTemplates({"A", "B"});
        g_SystemSetting.vecInvoiceType = c.types;
        // A stale field list is set first so the test can see it replaced.
        g_SystemSetting.vecExportField = {Field("stale", "旧")};
        Dlg dialog;
        dialog.setDirectory(qvtest::MakeTempFolder());
        ChooseTemplate(dialog, 1);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_strFileExt, ".xlsx");
        // Accepting publishes three columns from template B. The goods list takes its sub-rows
        // from the first type that has one, and gets none when no type does.
        const QList<InvoiceFieldItem> columns = SystemSettingSnapshot()->vecExportField;
        ASSERT_EQ(columns.size(), 3);
        EXPECT_EQ(columns[0].CloudName, "invoiceCode");
        EXPECT_EQ(columns[2].auxText, "B");
        EXPECT_TRUE(columns[0].details.isEmpty());
        EXPECT_EQ(columns[1].details.size(), c.expectedSubRows);
    }
}

TEST_F(ExportOptionsDialogTest, AnImageExportNeedsAnImageKind)
{
    qvtest::MessageBoxRecorder boxes;
    Dlg dialog;
    dialog.m_vecRecords = QList<InvoiceRecord>(1);
    dialog.setDirectory(qvtest::MakeTempFolder());
    dialog.show();
    ChooseType(dialog, Dlg::kTypeJpg);
    // With the invoice box cleared and the annex box off, accepting is refused.
    Control<QCheckBox>(dialog, Dlg::kIdInvoice)->setChecked(false);
    dialog.accept();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("请至少选择一项进行导出!")});
    EXPECT_TRUE(dialog.isVisible());

    Control<QCheckBox>(dialog, Dlg::kIdAnnex)->setChecked(true);
    Control<QCheckBox>(dialog, Dlg::kIdOpenFile)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strFileExt, ".jpg");
    EXPECT_FALSE(dialog.m_bExportInvoice);
    EXPECT_TRUE(dialog.m_bExportAnnex);
    // m_bOpenFile is compared with 1, being read as a number.
    EXPECT_EQ(dialog.m_bOpenFile, 1);
}

} // namespace
