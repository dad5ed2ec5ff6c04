/*
 * Tests the custom-field settings page. Each added name takes a new key from getMomeNum, while
 * duplicates and names beyond the limit are refused. Names stop at ten characters. Saving sends
 * the rows as the mome JSON and rebuilds the custom title columns, and refused requests change
 * nothing. Keys reload in string order, and names that clash with default fields are reported.
 * With no fields, the switch is turned off. Rows renders each list row as "name=key".
 */
#include "AdminTest.h"

#include "admin/pages/CPageSysManageCustomField.h"
#include "core/Conversions.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CListCtrlCl.h"
#include "shell/controls/Restrict_Edit.h"

#include <QCheckBox>
#include <QTest>

namespace {

class CustomFieldPageTest : public AdminTest {
protected:
    static QStringList Rows(CPageSysManageCustomField& page)
    {
        // The key number is read from the row's item data.
        auto* list = page.findChild<CListCtrlCl*>("1727");
        QStringList rows;
        for (int row = 0; row < list->GetItemCount(); ++row)
            rows << list->GetItemText(row, 0) + u'=' + QString::number(list->GetItemData(row));
        return rows;
    }
    static void Add(CPageSysManageCustomField& page, const QString& name)
    {
        page.findChild<Restrict_Edit*>("1726")->setText(name);
        page.OnBnClickedAdd();
    }
};

TEST_F(CustomFieldPageTest, AddingTakesANewKeyEachTime)
{
    CPageSysManageCustomField page;
    EXPECT_EQ(Rows(page), (QStringList{"项目编号=1", "合同号=2"}));
    Add(page, QStringLiteral("部门"));
    Add(page, QStringLiteral("客户"));
    // The key request carries the settings' setId, 11, encoded for the wire.
    EXPECT_EQ(Recorder().Last("/setups/getMomeNum")->body, "setId=" + EncodeWireValue(11).toStdString());
    EXPECT_EQ(Rows(page), (QStringList{"项目编号=1", "合同号=2", "部门=3", "客户=4"}));
    // Seeded names count as duplicates. After the fifth row the limit applies, so the list stays
    // at five.
    Add(page, QStringLiteral("合同号"));
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("字段已存在！"));
    Add(page, QStringLiteral("地区"));
    Add(page, QString()); // the limit comes before any look at the name
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("自定义字段已达上限！"));
    EXPECT_EQ(Rows(page).size(), 5);
}

TEST_F(CustomFieldPageTest, ARefusedKeyAddsNoRow)
{
    // When the key is refused, no row is added and one message box shows.
    Standin().Router().Add("/setups/getMomeNum", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               return StandinReply::Failure(-20002, "该设置项无权限访问");
                           });
    CPageSysManageCustomField page;
    Add(page, QStringLiteral("部门"));
    EXPECT_EQ(Rows(page).size(), 2);
    EXPECT_EQ(m_boxes->Texts().size(), 1);
}

TEST_F(CustomFieldPageTest, NamesStopAtTenCharacters)
{
    CPageSysManageCustomField page;
    auto* edit = page.findChild<Restrict_Edit*>("1726");
    // Eleven typed characters keep only ten and raise the length message once.
    QTest::keyClicks(edit, "abcdefghijk");
    EXPECT_EQ(edit->text(), "abcdefghij");
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("自定义字段长度最长为10位")});
}

TEST_F(CustomFieldPageTest, SaveSendsTheRowsAndThenFollowsWithTheColumns)
{
    // The existing mome2 column keeps first place and takes the name "合同号". mome7 has no row and
    // goes. mome1 and the new mome3 are appended. The new column is hidden, in category 11
    // "自定义字段", with the visibility values checked below.
    g_SystemSetting.vecCustomTitleField = {CPageSysManageCustomField::NewCustomColumn("mome2", "旧名"),
                                           CPageSysManageCustomField::NewCustomColumn("mome7", "已删")};
    CPageSysManageCustomField page;
    Add(page, QStringLiteral("部门"));
    page.OnBnClickedSave();
    const auto sent = Recorder().Last("/setups/setMome");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Field("openMome"), "1");
    EXPECT_EQ(g_SystemSetting.invoiceSetups.mome,
              QStringLiteral(R"({"mome1":"项目编号","mome2":"合同号","mome3":"部门"})"));
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("更新已完成！"));
    const QList<TitleFieldInfo>& columns = SystemSettingSnapshot()->vecCustomTitleField;
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0].FieldNameCN, QStringLiteral("合同号"));
    EXPECT_EQ(columns[1].FieldNameEN, "mome1");
    const TitleFieldInfo& added = columns[2];
    EXPECT_EQ(added.FieldNameEN, "mome3");
    EXPECT_EQ(added.CategoryID, 11);
    EXPECT_EQ(added.CategoryCN, QStringLiteral("自定义字段"));
    EXPECT_EQ(added.bShow, 0);
    EXPECT_EQ(added.bVisible, 31);
    EXPECT_EQ(added.strVisible, "11110");
    EXPECT_EQ(added.OrderIndex, "999999999999");
}

TEST_F(CustomFieldPageTest, ARefusedSaveLeavesTheColumns)
{
    // When the save is refused, the server's message shows and the one existing column stays.
    Standin().Router().Add("/setups/setMome", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               return StandinReply::Failure(-20002, "该设置项无权限访问");
                           });
    g_SystemSetting.vecCustomTitleField = {CPageSysManageCustomField::NewCustomColumn("mome9", "旧")};
    CPageSysManageCustomField page;
    page.OnBnClickedSave();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("该设置项无权限访问"));
    EXPECT_EQ(g_SystemSetting.vecCustomTitleField.size(), 1);
}

TEST_F(CustomFieldPageTest, KeysReloadInTextOrderAndNamesAreChecked)
{
    // Keys sort as strings, so "mome10" comes between "mome1" and "mome2". The clash is reported
    // by its 1-based row, 2, and nothing is sent.
    g_SystemSetting.invoiceSetups.mome = QStringLiteral(R"({"mome2":"乙","mome10":"丙","mome1":"甲"})");
    g_SystemSetting.vecTitleField = {{0, "invoiceCode", QStringLiteral("发票代码"), 0, "", 0, 0, "", ""}};
    CPageSysManageCustomField page;
    EXPECT_EQ(Rows(page), (QStringList{"甲=1", "丙=10", "乙=2"}));
    page.findChild<CListCtrlCl*>("1727")->SetItemText(1, 0, QStringLiteral("发票代码"));
    page.OnBnClickedSave();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("第2条自定义字段与默认字段重复"));
    EXPECT_EQ(Recorder().Count("/setups/setMome"), 0u);
}

TEST_F(CustomFieldPageTest, TheSwitchWithoutFieldsGoesOff)
{
    // The switch starts checked even with an empty object. The save then sends openMome 0, keeps
    // "{}" and unchecks the box.
    g_SystemSetting.invoiceSetups.mome = QStringLiteral("{}");
    CPageSysManageCustomField page;
    ASSERT_TRUE(page.findChild<QCheckBox*>("1721")->isChecked());
    page.OnBnClickedSave();
    const auto sent = Recorder().Last("/setups/setMome");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->Field("openMome"), "0");
    EXPECT_EQ(g_SystemSetting.invoiceSetups.mome, "{}");
    EXPECT_FALSE(page.findChild<QCheckBox*>("1721")->isChecked());
}

} // namespace
