/*
 * Checks the bill-input settings page: the switches it sends, the stored values sent along with
 * them, what Reset puts back, and that a refused save leaves g_SystemSetting.invoiceSetups
 * unchanged.
 */
#include "AdminTest.h"

#include "admin/pages/CPageSysManageBillInputSet.h"
#include "core/config/SystemSettingInfo.h"
#include "standin/StandinState.h"

#include <QCheckBox>

namespace {

using InputSettingsPageTest = AdminTest;

TEST_F(InputSettingsPageTest, SavesTheFourSwitchesWithTheStoredVoucherSwitch)
{
    // A copy taken before the page is built, to compare against after the save.
    const OrgInvoiceSetups seeded = g_SystemSetting.invoiceSetups;
    CPageSysManageBillInputSet page;
    EXPECT_EQ(page.findChild<QCheckBox*>("1499")->isChecked(), seeded.subsidyTicket == 1);
    EXPECT_TRUE(page.findChild<QCheckBox*>("1062")->isHidden());
    page.findChild<QCheckBox*>("1061")->setChecked(true);
    page.findChild<QCheckBox*>("1497")->setChecked(true);
    page.findChild<QCheckBox*>("1499")->setChecked(false);
    // The request carries the three changed switches plus openVererrorAgain, returnVoucher and
    // setId as they were stored.
    page.OnBnClickedSave();

    const auto sent = Recorder().Last("/setups/updInputInvoiceSetups");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Field("openVersuccessClear"), "1");
    EXPECT_EQ(sent->Field("openVererrorAgain"), std::to_string(seeded.openVererrorAgain));
    EXPECT_EQ(sent->Field("payeeSwitch"), "1");
    EXPECT_EQ(sent->Field("subsidyTicket"), "0");
    EXPECT_EQ(sent->Field("returnVoucher"), std::to_string(seeded.returnVoucher));
    EXPECT_EQ(sent->Field("setId"), std::to_string(seeded.setId));
    EXPECT_TRUE(m_boxes->Texts().isEmpty()); // saved silently
    // The snapshot must hold the new switches while returnVoucher keeps its stored value.
    const OrgInvoiceSetups& now = SystemSettingSnapshot()->invoiceSetups;
    EXPECT_EQ(now.openVersuccessClear, 1);
    EXPECT_EQ(now.payeeSwitch, 1);
    EXPECT_EQ(now.subsidyTicket, 0);
    EXPECT_EQ(now.returnVoucher, seeded.returnVoucher);

    // Reset puts back the first two only.
    page.findChild<QCheckBox*>("1061")->setChecked(false);
    page.findChild<QCheckBox*>("1497")->setChecked(false);
    page.OnBnClickedReset();
    EXPECT_TRUE(page.findChild<QCheckBox*>("1061")->isChecked());
    EXPECT_FALSE(page.findChild<QCheckBox*>("1497")->isChecked());
}

TEST_F(InputSettingsPageTest, ARefusalWritesNothing)
{
    const OrgInvoiceSetups seeded = g_SystemSetting.invoiceSetups;
    CPageSysManageBillInputSet page;
    page.findChild<QCheckBox*>("1061")->setChecked(seeded.openVersuccessClear == 0);
    // The forced code makes the save's request fail; it is set back to 0 right after so that later
    // requests succeed. Exactly one box is expected, and the settings must equal the copy.
    State().SetForcedCode(-20002);
    page.OnBnClickedSave();
    State().SetForcedCode(0);
    ASSERT_EQ(m_boxes->Texts().size(), 1);
    EXPECT_FALSE(m_boxes->Last().isEmpty());
    EXPECT_EQ(g_SystemSetting.invoiceSetups, seeded);
}

} // namespace
