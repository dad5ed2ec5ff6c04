/*
 * Checks the dialog that lets a user tick which items of a bill record to act on: its boxes are
 * found by object names that count up from Dlg::kFirstItemId, and the tests read them back as text
 * with a "+" for each ticked box. The first test fills m_record and the global invoice setup
 * before show(), then compares the boxes it built. The others tick boxes, click OK and read the
 * result back through m_bInvoiceChecked, m_bVoucherChecked and m_vecAnnexChecked.
 */
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CDlgBillManageModifySelect.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Dlg = CDlgBillManageModifySelect;

class ItemChoiceDialogTest : public ::testing::Test {
protected:
    // The first test writes g_SystemSetting, so each test restores the default settings to keep
    // the next test independent of it.
    void TearDown() override { g_SystemSetting = SystemSettingInfo(); }

    static QStringList Boxes(Dlg& dialog)
    {
        QStringList texts;
        // Stops at the first id with no checkbox, so a gap in the numbering would hide every box
        // after it.
        for (int id = Dlg::kFirstItemId; auto* box = dialog.findChild<QCheckBox*>(QString::number(id)); ++id)
            texts << box->text() + (box->isChecked() ? "+" : "");
        return texts;
    }
    static void ClickOk(Dlg& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(Dlg::kIdOk)), Qt::LeftButton);
    }
};

TEST_F(ItemChoiceDialogTest, OneBoxPerItemOfTheRecord)
{
    struct Case {
        QString voucher;
        int returnVoucher;
        QString annexid;
        QStringList boxes;
    } cases[] = {
        {"", 1, "", {"发票+"}},
        {"v.jpg", 0, "", {"发票+"}},
        {"", 1, "3", {"发票+", "附件1"}},
        {"v.jpg", 1, "5,9", {"发票+", "查验凭证", "附件1", "附件2"}},
    };
    // Per the table, the 查验凭证 box appears only when both a voucher path and returnVoucher are set,
    // and each comma-separated annexid gives one box, numbered from 1 in order; the 发票 box is
    // always there and starts ticked.
    for (const Case& c : cases) {
        g_SystemSetting.invoiceSetups.returnVoucher = c.returnVoucher;
        Dlg dialog;
        dialog.m_record.voucherPath = c.voucher;
        dialog.m_record.annexid = c.annexid;
        dialog.show();
        EXPECT_EQ(Boxes(dialog), c.boxes) << c.annexid.toStdString();
        EXPECT_EQ(dialog.m_pBtnVoucher != nullptr, c.boxes.contains("查验凭证"));
    }
}

TEST_F(ItemChoiceDialogTest, OkNeedsATickedItemAndReportsEachInOrder)
{
    Dlg dialog;
    dialog.m_record.annexid = QStringLiteral("5,9");
    dialog.show();
    auto* warning = dialog.findChild<QLabel*>(QString::number(Dlg::kIdWarning));
    // The invoice box starts ticked, so this click unticks it and leaves nothing ticked before OK.
    dialog.m_pBtnInvoice->click();
    ClickOk(dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), QStringLiteral("请选择要操作的数据"));

    // Ticking the second annex box is expected to hide the warning at once, before OK is pressed
    // again.
    dialog.m_vecBtnAnnex[1]->click();
    EXPECT_FALSE(warning->isVisible());
    ClickOk(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.m_bInvoiceChecked);
    EXPECT_FALSE(dialog.m_bVoucherChecked);
    EXPECT_EQ(dialog.m_vecAnnexChecked, (std::vector<bool>{false, true}));
}

TEST_F(ItemChoiceDialogTest, EveryBoxOfALongListHidesTheWarning)
{
    QStringList ids;
    // Fifty-five annexes check that boxes far down a long list are still wired to hide the
    // warning, not only the first few.
    for (int i = 1; i <= 55; ++i)
        ids << QString::number(i);
    Dlg dialog;
    dialog.m_record.annexid = ids.join(u',');
    dialog.show();
    ASSERT_EQ(dialog.m_vecBtnAnnex.size(), 55u);
    dialog.m_pBtnInvoice->click();
    ClickOk(dialog);
    dialog.m_vecBtnAnnex.back()->click();
    EXPECT_FALSE(dialog.findChild<QLabel*>(QString::number(Dlg::kIdWarning))->isVisible());
}

} // namespace
