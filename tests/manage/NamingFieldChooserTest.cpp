#include "ManageTestSupport.h"
#include "cloud/StandinTest.h"
#include "manage/HeldAnswer.h"

#include "cloud/ExportTemplateForms.h"
#include "cloud/InternetState.h"
#include "core/config/SystemSettingInfo.h"
#include "manage/export/CCDlgBillManageExportField.h"
#include "shell/controls/CListCtrlCl.h"
#include "support/MessageBoxRecorder.h"
#include "support/UiThreadTransfers.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <json/json.h>

namespace {

using qvtest::Field;
using Dlg = CCDlgBillManageExportField;

class NamingFieldChooserTest : public StandinTest {
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        g_CurUser = SignInAs(kAdmin);
        // "x" and "y" share the label 名称, and "a" repeats the key of the type's own field "a". The
        // candidate list shows "a" only once.
        InvoiceFieldItem goods = qvtest::GoodsList({{"x", "名称"}, {"a", "重复"}, {"y", "名称"}});
        g_SystemSetting.vecInvoiceType = {
            qvtest::InvoiceType("专票", 1, {Field("a", "A"), goods, Field("b", "B")}),
            qvtest::InvoiceType("火车票", 20, {Field("trainNumber", "车次")}),
        };
        PublishSystemSetting();
        m_uiThreadCheck.emplace();
    }
    void TearDown() override
    {
        SetInternetConnectedOverride(std::nullopt);
        qvtest::ResetExportSettings();
        StandinTest::TearDown();
    }

    static QStringList Column(CListCtrlCl* list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts << list->GetItemText(row, column);
        return texts;
    }
    // Reads nImperSort from g_SystemSetting.vecExportFieldByType, the list the dialog edits in
    // place, so the test sees each change as it happens.
    static QList<int> Indexes()
    {
        QList<int> indexes;
        for (const InvoiceFieldItem& f : g_SystemSetting.vecExportFieldByType)
            indexes << f.nImperSort;
        return indexes;
    }
    // Selects the candidate row whose key column matches, then presses Add as the user would.
    static void Add(Dlg& dialog, const QString& key)
    {
        dialog.m_listCandidate->SelectItem(static_cast<int>(Column(dialog.m_listCandidate, 0).indexOf(key)));
        dialog.OnBnClickedAdd();
    }

    // Set up last: a transfer the screen starts on the UI thread fails the test.
    std::optional<qvtest::FailUiThreadTransfers> m_uiThreadCheck;
};

TEST_F(NamingFieldChooserTest, OffersTheOwnColumnsThenEveryFieldOnceWithGoodsSubFieldsInPlace)
{
    Dlg dialog;
    // The chooser's own four columns come first. The goods sub-fields then stand where the goods
    // list sits, between "A" and "B".
    EXPECT_EQ(Column(dialog.m_listCandidate, 1),
              (QStringList{"录入方式", "录入日期", "校验码", "录入人", "A", "名称", "名称", "B"}));
    EXPECT_EQ(Column(dialog.m_listCandidate, 0),
              (QStringList{"collectionType", "createTime", "checkCode", "inputer", "a", "x", "y", "b"}));
    // Picking the second type refills the candidates with that type's fields.
    dialog.m_comboType->setCurrentIndex(1);
    EXPECT_EQ(Column(dialog.m_listCandidate, 0).last(), "trainNumber");
}

TEST_F(NamingFieldChooserTest, ChosenFieldsKeepTheirIndexesUntilMoved)
{
    g_SystemSetting.vecExportTemplateByType = {qvtest::NamingTemplate({{1, {}}})};
    g_SystemSetting.vecExportTemplateByType[0].items[0].name = "专票";
    Dlg dialog;
    for (const char* key : {"a", "x", "y"})
        Add(dialog, key);
    EXPECT_EQ(Indexes(), (QList<int>{0, 1, 2}));
    // Adding a field that is already chosen only moves the selection to its row in the chosen
    // list.
    Add(dialog, "x"); // already chosen: only selected
    EXPECT_EQ(dialog.m_listSelected->GetSelectedItem(), 1);
    EXPECT_EQ(Indexes(), (QList<int>{0, 1, 2}));

    dialog.OnBnClickedRemove(); // "x", whose label "名称" is also "y"'s
    EXPECT_EQ(Column(dialog.m_listSelected, 0), (QStringList{"a", "y"}));
    // After "x" goes, "y" keeps index 2. The next added field takes the list's size, 2, so two
    // rows share 2 until a move renumbers all rows 0, 1, 2.
    EXPECT_EQ(Indexes(), (QList<int>{0, 2}));
    Add(dialog, "b");
    EXPECT_EQ(Indexes(), (QList<int>{0, 2, 2}));
    dialog.m_listSelected->SelectItem(0);
    dialog.OnBnClickedDown();
    EXPECT_EQ(Column(dialog.m_listSelected, 0), (QStringList{"y", "a", "b"}));
    EXPECT_EQ(Indexes(), (QList<int>{0, 1, 2}));
    // The template's item holds the same chosen fields, and the published snapshot matches them
    // too.
    EXPECT_EQ(g_SystemSetting.vecExportTemplateByType[0].items[0].fields,
              g_SystemSetting.vecExportFieldByType);
    EXPECT_EQ(SystemSettingSnapshot()->vecExportFieldByType, g_SystemSetting.vecExportFieldByType);

    dialog.m_listSelected->SelectItem(2);
    dialog.OnBnClickedDown(); // the last row stays
    dialog.m_listSelected->clearSelection();
    dialog.OnBnClickedRemove(); // nothing selected: selects the first row
    EXPECT_EQ(dialog.m_listSelected->GetSelectedItem(), 0);
    EXPECT_EQ(Indexes().size(), 3);
}

TEST_F(NamingFieldChooserTest, SaveCreatesTheNamingTemplateWithAnItemPerType)
{
    Dlg dialog;
    dialog.m_nNamingMode = 0;
    // The checkCode label gets a quote and a backslash to show they are escaped in the JSON sent
    // and read back unchanged.
    dialog.m_listCandidate->SetItemText(2, 1, QStringLiteral(R"(a"b\c)"));
    Add(dialog, "checkCode");
    dialog.show();
    dialog.OnBnClickedOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    ASSERT_EQ(Recorder().Count("/setups/updateExpTemplate"), 1u);
    const StandinRequest sent = *Recorder().Last("/setups/updateExpTemplate");
    EXPECT_EQ(sent.Field("uid"), std::to_string(g_CurUser.uid));
    // The id is empty because no template exists yet. Saving creates one.
    EXPECT_EQ(sent.Field("id"), "");
    EXPECT_EQ(sent.Field("isWhat"), "2");
    EXPECT_EQ(sent.Field("name"), "文件命名");
    EXPECT_EQ(sent.Field("invTypeList"), "");
    EXPECT_EQ(sent.Field("exportRules"), "");
    EXPECT_EQ(sent.Field("isByGoodsExport"), "0");
    ExportTemplateItem vat{"专票", "1", {Field("checkCode", R"(a"b\c)")}};
    vat.fields[0].auxText.clear();
    // The train type gets an item even though nothing was chosen for it: one item per published
    // type.
    const ExportTemplateItem train{"火车票", "20", {}};
    EXPECT_EQ(QString::fromStdString(sent.Field("template")), BuildNamingTemplateJson({vat, train}));
    Json::Value root;
    // Parsing the sent text back shows the escaped label comes through whole.
    ASSERT_TRUE(Json::Reader().parse(sent.Field("template"), root));
    EXPECT_EQ(root[0]["fields"][0]["name"].asString(), R"(a"b\c)");
    EXPECT_EQ(root[1]["fields"].size(), 0u);

    // The client now holds the template as stored.
    ASSERT_EQ(g_SystemSetting.vecExportTemplateByType.size(), 1);
    EXPECT_NE(g_SystemSetting.vecExportTemplateByType[0].id, 0);
    EXPECT_EQ(g_SystemSetting.vecExportTemplateByType[0].items.size(), 2);
}

TEST_F(NamingFieldChooserTest, AFailedOrOfflineSaveKeepsTheDialogOpen)
{
    qvtest::MessageBoxRecorder boxes;
    Dlg dialog;
    dialog.show();
    // Offline, the dialog shows the network message and sends nothing.
    SetInternetConnectedOverride(false);
    dialog.OnBnClickedOk();
    EXPECT_EQ(boxes.Last(), QStringLiteral("网络异常,请检查当前网络！"));
    EXPECT_EQ(Recorder().Count("/setups/updateExpTemplate"), 0u);
    EXPECT_TRUE(dialog.isVisible());

    SetInternetConnectedOverride(std::nullopt);
    // A reply that is not JSON counts as a failed save. The dialog shows the retry message and
    // stays open.
    StandinFault fault;
    fault.kind = StandinFault::Kind::NonJson;
    Standin().Faults().Set("/setups/updateExpTemplate", fault);
    dialog.OnBnClickedOk();
    EXPECT_EQ(boxes.Last(), QStringLiteral("新增或修改导出模版失败，请重试"));
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(NamingFieldChooserTest, CancelReloadsTheStoredTemplates)
{
    g_SystemSetting.vecExportTemplateByType = {qvtest::NamingTemplate({{1, {}}})};
    g_SystemSetting.vecExportTemplateByType[0].items[0].name = "专票";
    const auto before = g_SystemSetting.vecExportTemplateByType;
    Dlg dialog;
    dialog.show();
    Add(dialog, "a");
    // Add edits the global template list at once, which is why cancel must fetch the stored one
    // again.
    EXPECT_NE(g_SystemSetting.vecExportTemplateByType, before);
    dialog.OnBnClickedCancel();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel fetches the templates once and puts the stored list back.
    EXPECT_EQ(Recorder().Count("/setups/getTemplate"), 1u);
    EXPECT_EQ(g_SystemSetting.vecExportTemplateByType, before);
}

TEST_F(NamingFieldChooserTest, SaveAndCancelWaitOffTheUiThread)
{
    Dlg saving;
    saving.show();
    // While the server holds the answer, meanwhile checks the dialog is still shown. A true return
    // means it ran during the wait, so the wait did not block the UI thread.
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/setups/updateExpTemplate", [&] { saving.OnBnClickedOk(); },
        [&] { EXPECT_TRUE(saving.isVisible()); }));
    EXPECT_EQ(saving.result(), QDialog::Accepted);

    const auto stored = g_SystemSetting.vecExportTemplateByType;
    Dlg cancelling;
    cancelling.show();
    Add(cancelling, "a");
    EXPECT_TRUE(qvtest::RunWhileHeld(
        Standin(), "/setups/getTemplate", [&] { cancelling.OnBnClickedCancel(); },
        [&] { EXPECT_TRUE(cancelling.isVisible()); }));
    EXPECT_EQ(cancelling.result(), QDialog::Rejected);
    EXPECT_EQ(g_SystemSetting.vecExportTemplateByType, stored);
}

} // namespace
