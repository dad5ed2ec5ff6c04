/*
 * Clicks through CDlgBillManagePrint, the dialog that asks which of invoice, attachment and
 * voucher to act on. Its controls are found by object names that are their numeric ids. Each test
 * keeps FailUiThreadTransfers alive, so a transfer started on the UI thread fails it.
 */
#include "manage/CDlgBillManagePrint.h"
#include "support/UiThreadTransfers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

template <class W> W* Control(QWidget& dialog, int id)
{
    // Returns null when no child of that type has the id's decimal text as its object name.
    return dialog.findChild<W*>(QString::number(id));
}

TEST(CDlgBillManagePrint, OkAtOnceChoosesTheInvoiceOnly)
{
    const qvtest::FailUiThreadTransfers uiThreadCheck;
    CDlgBillManagePrint dialog;
    dialog.SetTitle(QStringLiteral("打印选择项界面"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("打印选择项界面"));
    EXPECT_EQ(Control<QPushButton>(dialog, CDlgBillManagePrint::kIdOk)->text(), QStringLiteral("打  印"));
    // Only the invoice box starts ticked, so pressing OK at once accepts with that choice.
    QTest::mouseClick(Control<QPushButton>(dialog, CDlgBillManagePrint::kIdOk), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.m_bInvoice);
    EXPECT_FALSE(dialog.m_bAnnex);
    EXPECT_FALSE(dialog.m_bVoucher);
}

TEST(CDlgBillManagePrint, AnEmptyChoiceIsRefusedInTheRedLine)
{
    const qvtest::FailUiThreadTransfers uiThreadCheck;
    CDlgBillManagePrint dialog;
    dialog.SetOkText(QStringLiteral("导  出"));
    dialog.show();
    EXPECT_EQ(Control<QPushButton>(dialog, CDlgBillManagePrint::kIdOk)->text(), QStringLiteral("导  出"));
    auto* warning = Control<QLabel>(dialog, CDlgBillManagePrint::kIdWarning);
    EXPECT_FALSE(warning->isVisible());
    // Unticking the only ticked box leaves an empty choice. OK then keeps the dialog open and
    // shows the warning in red.
    QTest::mouseClick(Control<QCheckBox>(dialog, CDlgBillManagePrint::kIdInvoice), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, CDlgBillManagePrint::kIdOk), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), QStringLiteral("请选择要操作的数据"));
    EXPECT_EQ(warning->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // Ticking any box hides the warning straight away, before OK is pressed again.
    QTest::mouseClick(Control<QCheckBox>(dialog, CDlgBillManagePrint::kIdVoucher), Qt::LeftButton);
    EXPECT_FALSE(warning->isVisible());
    QTest::mouseClick(Control<QPushButton>(dialog, CDlgBillManagePrint::kIdOk), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.m_bInvoice);
    EXPECT_TRUE(dialog.m_bVoucher);
}

TEST(CDlgBillManagePrint, CancelRejectsWhateverIsTicked)
{
    const qvtest::FailUiThreadTransfers uiThreadCheck;
    CDlgBillManagePrint dialog;
    dialog.show();
    // Cancel rejects whatever the boxes hold.
    QTest::mouseClick(Control<QPushButton>(dialog, CDlgBillManagePrint::kIdCancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
