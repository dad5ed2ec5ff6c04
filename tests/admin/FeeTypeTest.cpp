/*
 * Exercises the fee-type administration: the JSON text of the fee-type list, the entry dialog's
 * checks, and the page's tree and rule-list views, all against the standin server. Refuse replaces
 * a route with a permission failure so that a test can check that a refused request leaves the
 * tree and g_SystemSetting as they were. The tree helpers look only at the children of the first
 * top-level item, and AnswerEntry must be queued before the button that opens the dialog.
 */
#include "AdminTest.h"

#include "admin/feetype/CDlgSysMgrFeeTypeFeeAdd.h"
#include "admin/feetype/CPageSysManageFeeType.h"
#include "admin/feetype/CViewSysMgrFeeTypeList.h"
#include "admin/feetype/CViewSysMgrFeeTypeTree.h"
#include "cloud/CHttpsCommon.h"
#include "core/JsonAccess.h"
#include "core/config/FeeTypeListJson.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/controls/CGdipButton.h"
#include "support/Sandbox.h"

#include "QvTreePaths.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class FeeTypeTest : public AdminTest {
protected:
    // Every later request on the path gets code -20002 and this message, until another Add
    // replaces the route.
    void Refuse(const std::string& path)
    {
        Standin().Router().Add(path, StandinAccess::Session, [](const StandinRequest&, StandinState&) {
            return StandinReply::Failure(-20002, "该设置项无权限访问");
        });
    }
    // Returns the first child of the root whose text matches, or null when none does.
    static QTreeWidgetItem* Child(CViewSysMgrFeeTypeTree& tree, const QString& name)
    {
        QTreeWidgetItem* root = tree.Tree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == name)
                return root->child(i);
        return nullptr;
    }
    static QStringList Children(CViewSysMgrFeeTypeTree& tree)
    {
        QStringList names;
        QTreeWidgetItem* root = tree.Tree()->topLevelItem(0);
        for (int i = 0; i < root->childCount(); ++i)
            names << root->child(i)->text(0);
        return names;
    }
    // Answers the next entry dialog with a name.
    static void AnswerEntry(const QString& name)
    {
        WhenModalShows<CDlgSysMgrFeeTypeFeeAdd>([name](CDlgSysMgrFeeTypeFeeAdd& dialog) {
            dialog.findChild<QLineEdit*>("1406")->setText(name);
            dialog.OnBnClickedOK();
        });
    }
    // Replaces the invoice types with count entries whose codes are ten times their number: 12
    // gives codes 10 to 120.
    static void UseInvoiceTypes(int count)
    {
        g_SystemSetting.vecInvoiceType.clear();
        for (int i = 1; i <= count; ++i)
            g_SystemSetting.vecInvoiceType.append({QStringLiteral("类型%1").arg(i), i * 10, {}});
    }
};

TEST_F(FeeTypeTest, ListTextIsTheInverseOfTheParse)
{
    Json::Value seed;
    ASSERT_TRUE(JsonParseString(
        qvtest::ReadFile(QStringLiteral(QV_SOURCE_DIR "/standin/seed/organisation-settings.json"))
            .toStdString(),
        seed));
    const std::string seededText = seed["invoiceSetups"]["feeTypelist"].asString();
    ASSERT_FALSE(seededText.empty());
    // The text written for the loaded list must equal the seed's text exactly, so writing is the
    // inverse of parsing.
    EXPECT_EQ(FeeTypeListToJson(g_SystemSetting.invoiceSetups.feeTypelist),
              QString::fromStdString(seededText));

    EXPECT_EQ(FeeTypeListToJson({}), "[]");
    // An empty fieldValue is written as an empty string, not as an array.
    EXPECT_EQ(FeeTypeListToJson({{"a", {{"n", "k", {}}}}}),
              R"([{"key":"a","value":[{"name":"n","fieldKey":"k","fieldValue":""}]}])");
    const QList<FeeTypeInfo> quoted = {{QStringLiteral("餐\"饮"), {{"n", "k", {"1", "2", "4"}}}}};
    // A name holding a quote is sent, read back through SelInvoiceSetups, and must come back equal
    // to what was sent.
    FromTestThread([&] {
        ASSERT_EQ(CHttpsCommon::UpdFeeTypelist(11, g_CurUser.uid, FeeTypeListToJson(quoted)), 0);
        ASSERT_EQ(CHttpsCommon::SelInvoiceSetups(g_CurUser.orgId), 0);
    });
    EXPECT_EQ(g_SystemSetting.invoiceSetups.feeTypelist, quoted);
}

TEST_F(FeeTypeTest, EntryDialogChecksInOrderWithoutTrimming)
{
    CDlgSysMgrFeeTypeFeeAdd dialog;
    auto* edit = dialog.findChild<QLineEdit*>("1406");
    // The refusals are checked in this order: empty text, a reserved name, an existing name.
    const struct {
        QString typed, message;
    } refusals[] = {
        {"", "费用类型为空!"},
        {"其他费", "总额、其他、其他费不可添加!"},
        {QStringLiteral("餐饮费"), "费用类型名称已存在!"},
    };
    for (const auto& r : refusals) {
        edit->setText(r.typed);
        dialog.OnBnClickedOK();
        EXPECT_EQ(dialog.MessageText(), r.message);
    }
    // Typing clears the message.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_TRUE(dialog.MessageText().isEmpty());
    // The leading space is kept, so this name is not a duplicate of the stored one. Return only
    // stores the name and leaves the dialog open; OK accepts it.
    edit->setText(QStringLiteral(" 餐饮费"));
    dialog.show();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_strName, QStringLiteral(" 餐饮费"));
    dialog.OnBnClickedOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FeeTypeTest, AddingSavesFirstThenShowsTheNewType)
{
    CPageSysManageFeeType page;
    CViewSysMgrFeeTypeTree& tree = *page.Tree();
    AnswerEntry(QStringLiteral("办公费"));
    // The list with the new type is saved first. The tree then appends the type at the end and
    // selects it.
    tree.OnBnClickedAdd();
    EXPECT_EQ(Recorder().Last("/setups/updfeeTypelist")->Field("feeTypelist"),
              FeeTypeListToJson(g_SystemSetting.invoiceSetups.feeTypelist).toStdString());
    EXPECT_EQ(Children(tree), (QStringList{"交通费", "餐饮费", "办公费"}));
    EXPECT_EQ(tree.Tree()->currentItem()->text(0), QStringLiteral("办公费"));

    Refuse("/setups/updfeeTypelist");
    AnswerEntry(QStringLiteral("会议费"));
    // When the save is refused, the tree keeps its three types and exactly one message box is
    // shown.
    tree.OnBnClickedAdd();
    EXPECT_EQ(Children(tree), (QStringList{"交通费", "餐饮费", "办公费"}));
    EXPECT_EQ(m_boxes->Texts().size(), 1);
}

TEST_F(FeeTypeTest, RenameSendsTheNewNameOnlyAfterTheList)
{
    CPageSysManageFeeType page;
    CViewSysMgrFeeTypeTree& tree = *page.Tree();
    tree.Tree()->setCurrentItem(Child(tree, QStringLiteral("餐饮费")));
    Refuse("/setups/updfeeTypelist");
    AnswerEntry(QStringLiteral("伙食费"));
    // With the list update refused, the rename sends no updateFeeType and the old name stays in
    // the tree.
    tree.OnBnClickedModify();
    EXPECT_EQ(Recorder().Count("/setups/updateFeeType"), 0u);
    EXPECT_TRUE(Child(tree, QStringLiteral("餐饮费")));

    Standin().Router().Add("/setups/updfeeTypelist", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) { return StandinReply::Success(); });
    tree.Tree()->setCurrentItem(Child(tree, QStringLiteral("餐饮费")));
    AnswerEntry(QStringLiteral("伙食费"));
    tree.OnBnClickedModify();
    const auto all = Recorder().All();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(Recorder().Last("/setups/updateFeeType")->Field("newName"), "伙食费");
    size_t listAt = 0, renameAt = 0;
    // Keeps the last index of each path, so the check below requires the list update to come
    // before the rename.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].path == "/setups/updfeeTypelist")
            listAt = i;
        if (all[i].path == "/setups/updateFeeType")
            renameAt = i;
    }
    EXPECT_LT(listAt, renameAt);
}

TEST_F(FeeTypeTest, ARefusedDeleteKeepsTheTypeAndFixedTypesStay)
{
    g_SystemSetting.invoiceSetups.feeTypelist.append({QStringLiteral("异地交通费"), {}});
    g_SystemSetting.invoiceSetups.feeTypelist.append({QStringLiteral("差旅补贴"), {}});
    CPageSysManageFeeType page;
    CViewSysMgrFeeTypeTree& tree = *page.Tree();
    auto* rename = tree.findChild<CGdipButton*>("1413");
    auto* remove = tree.findChild<CGdipButton*>("1414");
    // The two fixed types disable both the rename button 1413 and the delete button 1414, while
    // the root enables them.
    for (const char* fixed : {"异地交通费", "差旅补贴"}) {
        tree.Tree()->setCurrentItem(Child(tree, QString::fromUtf8(fixed)));
        EXPECT_FALSE(rename->isEnabled());
        EXPECT_FALSE(remove->isEnabled());
    }
    tree.Tree()->setCurrentItem(tree.Tree()->topLevelItem(0));
    EXPECT_TRUE(rename->isEnabled());
    EXPECT_TRUE(remove->isEnabled());

    tree.Tree()->setCurrentItem(Child(tree, QStringLiteral("交通费")));
    Refuse("/setups/updfeeTypelist");
    // A refused delete keeps the type in the tree, and the list keeps all four entries: two seeded
    // and two appended.
    tree.OnBnClickedDelete();
    EXPECT_TRUE(Child(tree, QStringLiteral("交通费")));
    EXPECT_EQ(g_SystemSetting.invoiceSetups.feeTypelist.size(), 4);
}

TEST_F(FeeTypeTest, RuleGroupsLoadAndApply)
{
    // Both 12 and 10 types fit in three grid rows.
    EXPECT_EQ(CViewSysMgrFeeTypeList::TypeGridRows(12), 3);
    EXPECT_EQ(CViewSysMgrFeeTypeList::TypeGridRows(10), 3);
    UseInvoiceTypes(12);
    g_SystemSetting.invoiceSetups.feeTypelist = {
        {QStringLiteral("交通费"),
         {{QStringLiteral("发票类型"), "invoiceType", {"30", "110", "20"}},
          {QStringLiteral("备注"), "remarks", {"x"}}}}};
    CPageSysManageFeeType page;
    page.resize(1000, 600);
    CViewSysMgrFeeTypeTree& tree = *page.Tree();
    CViewSysMgrFeeTypeList& list = *page.RuleList();
    tree.Tree()->setCurrentItem(Child(tree, QStringLiteral("交通费")));
    QStringList checked;
    for (QCheckBox* box : list.findChildren<QCheckBox*>())
        if (box->isChecked())
            checked << box->text();
    // The three stored codes check three boxes.
    EXPECT_EQ(checked.size(), 3);
    list.findChild<QCheckBox*>("17524")->setChecked(true); // 类型1, code 10
    const QList<QLineEdit*> edits = list.findChildren<QLineEdit*>();
    ASSERT_EQ(edits.size(), 1);
    edits[0]->setText("a,,b,");
    list.OnBnClickedApply();
    const QList<FeeTypeRule>& rules = g_SystemSetting.invoiceSetups.feeTypelist[0].value;
    // Applying stores the checked codes in the grid's order, not in the order they were stored,
    // and splits "a,,b," at commas, keeping the empty middle item and dropping the trailing one.
    EXPECT_EQ(rules[0].fieldValue, (QStringList{"10", "20", "30", "110"}));
    EXPECT_EQ(rules[1].fieldValue, (QStringList{"a", "", "b"}));
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("更新已完成！"));

    Refuse("/setups/updfeeTypelist");
    const QList<FeeTypeInfo> stored = g_SystemSetting.invoiceSetups.feeTypelist;
    list.findChildren<QLineEdit*>()[0]->setText("changed");
    list.OnBnClickedApply();
    // A refused apply leaves the stored list exactly as it was.
    EXPECT_EQ(g_SystemSetting.invoiceSetups.feeTypelist, stored);
}

TEST_F(FeeTypeTest, AddingAFieldTwiceGivesOneRule)
{
    // With one title field, remarks, the apply button shows and only the strip 1417 is laid out,
    // at y 20.
    g_SystemSetting.vecTitleField = {{0, "remarks", QStringLiteral("备注"), 0, "", 0, 0, "00001", ""}};
    g_SystemSetting.invoiceSetups.feeTypelist = {{QStringLiteral("办公费"), {}}};
    CPageSysManageFeeType page;
    page.resize(1000, 600);
    CViewSysMgrFeeTypeList& list = *page.RuleList();
    CViewSysMgrFeeTypeTree& tree = *page.Tree();
    tree.Tree()->setCurrentItem(Child(tree, QStringLiteral("办公费")));
    auto* apply = list.findChild<QPushButton*>("1416");
    EXPECT_FALSE(apply->isHidden());
    EXPECT_EQ(list.findChild<QWidget*>("1417")->y(), 20); // only the strip, at the top
    list.OnBnClickedAdd();
    // Adding the same field twice leaves one rule.
    list.OnBnClickedAdd();
    ASSERT_EQ(list.FeeType().value.size(), 1);
    EXPECT_EQ(list.FeeType().value[0].name, QStringLiteral("备注"));
}

} // namespace
