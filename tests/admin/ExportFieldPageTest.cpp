/*
 * Drives the export-field settings page against the standin server and checks how its template
 * combo box, invoice-type list, candidate list and selected-field list react to clicks, and what
 * its save, delete and naming handlers send. SetUp fetches invoice types and tax rates into
 * g_SystemSetting and reloads the export templates, so each test starts with three templates. The
 * helpers find child widgets by object names made from numeric ids, read list columns, and queue
 * an answer for the cell-edit dialog before the action that opens it. Sent requests are checked
 * afterwards through Recorder(), and message boxes through m_boxes.
 */
#include "AdminTest.h"

#include "admin/pages/CPageSysManageFieldExportSet.h"
#include "cloud/ExportTemplates.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CFieldDefinitionRequests.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/SectionFactory.h"
#include "shell/controls/CDlgListCellEdit.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CListCtrlCl.h"
#include "standin/StandinState.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using Page = CPageSysManageFieldExportSet;

class ExportFieldPageTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        // An ASSERT inside this lambda returns only from the lambda, so the size check after it is
        // what stops a test that starts without the three templates.
        FromTestThread([] {
            QString version;
            // The version string is an out-parameter that goes unused; a zero return means the
            // invoice types were filled in.
            ASSERT_EQ(CFieldDefinitionRequests::GetInvoiceField(version, QString(),
                                                                &g_SystemSetting.vecInvoiceType),
                      0);
            QString msg;
            ASSERT_EQ(CFieldDefinitionRequests::GetTaxRate(msg, &g_SystemSetting.vecTaxRate), 0);
            ReloadExportTemplates(g_SystemSetting);
        });
        ASSERT_EQ(g_SystemSetting.vecExportTemplate.size(), 3); // two of the organisation, one shared
    }
    // Looks the list up by its id written as decimal text; it returns null when no child has that
    // name, and the helpers below use the result without a check.
    static CListCtrlCl* List(Page& page, int id) { return page.findChild<CListCtrlCl*>(QString::number(id)); }
    static QStringList Column(Page& page, int id, int column)
    {
        QStringList texts;
        CListCtrlCl* list = List(page, id);
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts << list->GetItemText(row, column);
        return texts;
    }
    // Only a check state of exactly 1 counts, and column 1 holds the type code, so the result
    // lists codes in row order.
    static QStringList CheckedCodes(Page& page)
    {
        QStringList codes;
        CListCtrlCl* list = List(page, 1500);
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetCheck(row) == 1)
                codes << list->GetItemText(row, 1);
        return codes;
    }
    // Turns a code into its row and clicks that row at column 0. For rows with codes "1", "3",
    // "4", the code "4" gives row 2. An unknown code gives row -1.
    static void ClickType(Page& page, const QString& code)
    {
        page.OnNMClickTypeList(Column(page, 1500, 1).indexOf(code), 0);
    }
    static QWidget* Control(Page& page, int id) { return page.findChild<QWidget*>(QString::number(id)); }
    // The template names live in the combo box named 1498.
    static QComboBox* Combo(Page& page) { return page.findChild<QComboBox*>("1498"); }
    // Keeps the fields' order, so a comparison with a list column also checks the order.
    static QStringList Keys(const QList<InvoiceFieldItem>& fields)
    {
        QStringList keys;
        for (const InvoiceFieldItem& f : fields)
            keys << f.CloudName;
        return keys;
    }
    // Must be called before the action that opens the dialog: it types the text into edit 1571 and
    // presses OK as soon as the dialog shows.
    void AnswerCellEdit(const QString& text)
    {
        WhenModalShows<CDlgListCellEdit>([text](CDlgListCellEdit& dialog) {
            dialog.findChild<QLineEdit*>("1571")->setText(text);
            dialog.OnBnClickedBtnListCellEditOk();
        });
    }
};

// The page opens on template id 1 in Edit state, with types 1, 4 and 10 checked and six selected
// fields.
TEST_F(ExportFieldPageTest, OpensOnTheFirstTemplateAndReloadsWithoutDuplicates)
{
    Page page;
    EXPECT_EQ(Combo(page)->count(), 3);
    EXPECT_EQ(page.EditState(), Page::Edit);
    EXPECT_EQ(page.CurrentTemplateId(), 1);
    EXPECT_EQ(CheckedCodes(page), (QStringList{"1", "4", "10"}));
    EXPECT_EQ(Column(page, 1076, 1).size(), 6);
    // Each reload must replace the six rows, not append them again, and vecExportField must follow
    // column 0 of list 1076 key for key.
    for (int i = 0; i < 2; ++i)
        page.ReloadPage();
    EXPECT_EQ(Column(page, 1076, 1).size(), 6);
    EXPECT_EQ(g_SystemSetting.vecExportField.size(), 6);
    EXPECT_EQ(Keys(g_SystemSetting.vecExportField), Column(page, 1076, 0));
}

TEST_F(ExportFieldPageTest, TypeListTextsCheckTheirRows)
{
    // Each case sets the first template's type text before a page is built. ",1" is expected to
    // check no row at all, not row 1.
    const std::pair<const char*, QStringList> cases[] = {{"1,3", {"1", "3"}}, {",1", {}}, {"10", {"10"}}};
    for (const auto& [text, checked] : cases) {
        g_SystemSetting.vecExportTemplate[0].invTypeList = QString::fromLatin1(text);
        Page page;
        EXPECT_EQ(CheckedCodes(page), checked) << text;
    }
    Page page;
    // A click on the header's column 0 checks every row, and CheckedTypes then reports the same
    // count as the list.
    page.OnHdnItemclickTypeList(0);
    EXPECT_EQ(CheckedCodes(page).size(), g_SystemSetting.vecInvoiceType.size());
    EXPECT_EQ(page.CheckedTypes().size(), g_SystemSetting.vecInvoiceType.size());
}

TEST_F(ExportFieldPageTest, CandidatesAreTheExtrasThenTheCheckedTypesFieldsThenTaxFields)
{
    // With no type checked, the candidates are only the nine extra keys.
    g_SystemSetting.vecExportTemplate[0].invTypeList = QString();
    Page page;
    const QStringList extras{"examineState", "collectionType", "createTime", "checkCode", "inputer",
                             "ReasonErr",    "ImagePath",      "mome1",      "mome2"};
    EXPECT_EQ(Keys(page.CandidateFields()), extras);
    // List 1081 shows each candidate's label in column 1, and rows 7 and 8 hold the labels
    // expected for mome1 and mome2.
    EXPECT_EQ(Column(page, 1081, 1).mid(7), (QStringList{"项目编号", "合同号"}));

    // Checking types 4 and 3 adds their fields once each, even where both types carry a field. The
    // goods-line container invoiceLists and companySeal stay out, and no tax field appears because
    // neither type has a tax rate.
    ClickType(page, "4");
    ClickType(page, "3");
    const QStringList keys = Keys(page.CandidateFields());
    EXPECT_EQ(keys.mid(0, 9), extras);
    EXPECT_EQ(keys.count("commodityName"), 1); // a goods-line sub-field, once
    EXPECT_EQ(keys.count("invoiceCode"), 1);
    EXPECT_FALSE(keys.contains("invoiceLists"));
    EXPECT_FALSE(keys.contains("companySeal"));
    EXPECT_FALSE(keys.contains("deductionTax"));
    ClickType(page, "20"); // a type with a tax rate brings the tax fields last
    EXPECT_EQ(Keys(page.CandidateFields()).last(), "deductionTax");
    // A second click on the same type unchecks it, and its tax fields go away with it.
    ClickType(page, "20");
    EXPECT_FALSE(Keys(page.CandidateFields()).contains("deductionTax"));

    // With openMome at 0, a new page leaves out the last two extras, mome1 and mome2.
    g_SystemSetting.invoiceSetups.openMome = 0;
    Page plain;
    EXPECT_EQ(Keys(plain.CandidateFields()), extras.mid(0, 7));
}

TEST_F(ExportFieldPageTest, FieldMovesKeepOneRowAndStayInsideTheList)
{
    Page page;
    CListCtrlCl* candidates = List(page, 1081);
    CListCtrlCl* selected = List(page, 1076);
    const int before = selected->GetItemCount();
    candidates->SelectItem(0);
    page.OnBnClickedAddField();
    // The second add of the same candidate is ignored, so only one row is appended, and that new
    // last row is the one selected.
    page.OnBnClickedAddField();
    EXPECT_EQ(selected->GetItemCount(), before + 1);
    EXPECT_EQ(selected->GetSelectedItem(), before);

    const QStringList rows = Column(page, 1076, 0);
    selected->SelectItem(0);
    // Moving the first row up and the last row down change nothing, so the rows still match the
    // copy.
    page.OnBnClickedMoveUp();
    selected->SelectItem(before);
    page.OnBnClickedMoveDown();
    EXPECT_EQ(Column(page, 1076, 0), rows);
    // The selection is still on the last row, so this swaps it with the row above.
    page.OnBnClickedMoveUp();
    EXPECT_EQ(Column(page, 1076, 0)[before - 1], rows[before]);

    selected->SelectItem(before);
    // Removing the selected last row selects the row above it and shrinks vecExportField back to
    // its size before the add.
    page.OnBnClickedRemoveField();
    EXPECT_EQ(selected->GetSelectedItem(), before - 1);
    EXPECT_EQ(g_SystemSetting.vecExportField.size(), before);
}

TEST_F(ExportFieldPageTest, ASharedTemplateCanBeChosenButNotChanged)
{
    Page page;
    // Combo index 2 is the shared template, id 90001. Every editing control is disabled, while
    // 1501 and the combo box stay enabled so that another template can still be chosen. A
    // right-click on the goods list gives no menu.
    page.OnCbnSelchangeTemplate(2);
    EXPECT_EQ(page.CurrentTemplateId(), 90001);
    for (int id : {1133, 1502, 1503, 1500, 1081, 1076, 1568, 1559, 1560, 1066, 1069})
        EXPECT_FALSE(Control(page, id)->isEnabled()) << id;
    EXPECT_TRUE(Control(page, 1501)->isEnabled());
    EXPECT_TRUE(Combo(page)->isEnabled());
    EXPECT_EQ(page.OnNMRClickGoodsList(QPoint(5, 5)), nullptr);
}

TEST_F(ExportFieldPageTest, ANewTemplateIsSentWithItsFieldsTypesAndWords)
{
    Page page;
    // New clears the shown template, so the save below is sent with an empty id.
    page.OnBnClickedNew();
    EXPECT_EQ(page.EditState(), Page::New);
    // The space in the typed name is expected to be dropped: the request carries "月报".
    Combo(page)->setEditText(QStringLiteral("月 报"));
    ClickType(page, "1");
    ClickType(page, "10");
    CListCtrlCl* selected = List(page, 1076);
    for (const auto& [key, label] :
         {std::pair{"invoiceCode", "发票代码"}, std::pair{"invoiceLists", "货物明细"}}) {
        const int row = selected->InsertItem(selected->GetItemCount(), QString::fromLatin1(key));
        selected->SetItemText(row, 1, QString::fromUtf8(label));
    }
    // The test owns the returned menu. With no row under the point, the menu holds only the add
    // action, 32781.
    std::unique_ptr<QMenu> menu(page.OnNMRClickGoodsList(QPoint(5, 5)));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1); // no row hit: only "添加"
    EXPECT_EQ(menu->actions()[0]->objectName(), "32781");
    // Each trigger opens the cell-edit dialog, and each word answered there joins exportRules,
    // separated by '#'.
    for (const char* word : {"办公", "耗材"}) {
        AnswerCellEdit(QString::fromUtf8(word));
        menu->actions()[0]->trigger();
    }
    // A word containing '#' is refused with a message and is not added, so exportRules keeps two
    // words.
    AnswerCellEdit(QStringLiteral("a#b"));
    page.OnGoodsNameAdd();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("货物名称不能包含#！"));
    // Radio 1559 being checked is what sends isByGoodsExport as 1.
    page.findChild<QRadioButton*>("1559")->setChecked(true);

    page.OnBnClickedSave();
    ASSERT_EQ(Recorder().Count("/setups/updateExpTemplate"), 1u);
    const auto sent = Recorder().Last("/setups/updateExpTemplate");
    // The types go as comma-joined codes, and the fields go as key#label pairs joined by commas,
    // in row order.
    const std::pair<const char*, const char*> expected[] = {
        {"uid", "1"},
        {"orgId", "1001"},
        {"id", ""},
        {"isWhat", "1"},
        {"name", "月报"},
        {"invTypeList", "1,10"},
        {"template", "invoiceCode#发票代码,invoiceLists#货物明细"},
        {"isByGoodsExport", "1"},
        {"exportRules", "办公#耗材"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(sent->Field(name), value) << name;
    // After the save the page reloads the templates with isWhat 0 and shows the new name. The
    // state stays New, and the last field, invoiceLists, carries its goods-line sub-fields.
    EXPECT_EQ(Recorder().Last("/setups/getTemplate")->Field("isWhat"), "0");
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("更新已完成！"));
    EXPECT_EQ(Combo(page)->currentText(), QStringLiteral("月报"));
    EXPECT_EQ(page.EditState(), Page::New);
    EXPECT_EQ(g_SystemSetting.vecExportField.last().details.isEmpty(), false); // goods-line sub-fields
}

TEST_F(ExportFieldPageTest, SaveRefusalsComeBeforeAnyRequest)
{
    Page page;
    // The second name, once its space is dropped, is taken to match an existing template. The
    // refusals come in this order: empty name, taken name, no field, no type.
    const std::pair<QString, QString> names[] = {
        {QString(), QStringLiteral("模板名称不能为空!")},
        {QStringLiteral("默认 导出模板"), QStringLiteral("模板已存在!")}};
    for (const auto& [name, refusal] : names) {
        page.OnBnClickedNew();
        Combo(page)->setEditText(name);
        page.OnBnClickedSave();
        EXPECT_EQ(m_boxes->Last(), refusal);
    }
    page.OnBnClickedNew();
    Combo(page)->setEditText(QStringLiteral("新的"));
    page.OnBnClickedSave();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("请选择导出字段!"));
    List(page, 1076)->InsertItem(0, QStringLiteral("invoiceCode")); // "新增" leaves no candidates
    page.OnBnClickedSave();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("请选择发票类型!"));
    // No refusal may send anything: not one update request goes out.
    EXPECT_EQ(Recorder().Count("/setups/updateExpTemplate"), 0u);
}

TEST_F(ExportFieldPageTest, SavingTheShownTemplateChangesItAndARenameKeepsItsId)
{
    Page page;
    // A save with no Edit or New first updates the shown template, id 1, and adds no template.
    page.OnBnClickedSave(); // right after opening
    EXPECT_EQ(Recorder().Last("/setups/updateExpTemplate")->Field("id"), "1");
    EXPECT_EQ(g_SystemSetting.vecExportTemplate.size(), 3);
    // After Edit and a rename, the request still carries id 1, and the template count stays at
    // three.
    page.OnBnClickedEdit();
    Combo(page)->setEditText(QStringLiteral("改名"));
    page.OnBnClickedSave();
    const auto renamed = Recorder().Last("/setups/updateExpTemplate");
    EXPECT_EQ(renamed->Field("id"), "1");
    EXPECT_EQ(renamed->Field("name"), "改名");
    EXPECT_EQ(g_SystemSetting.vecExportTemplate.size(), 3);
}

TEST_F(ExportFieldPageTest, EnterInTheNameBoxAddsNoEntryAndSaveAndDeleteSendTheRealId)
{
    Page page;
    page.OnBnClickedEdit();
    Combo(page)->setEditText(QStringLiteral("改名"));
    // Return in the editable combo must not insert the typed name as a new item, nor switch away
    // from template 1.
    QTest::keyClick(Combo(page)->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Combo(page)->count(), 3);
    EXPECT_EQ(page.CurrentTemplateId(), 1);
    page.OnBnClickedSave();
    EXPECT_EQ(Recorder().Last("/setups/updateExpTemplate")->Field("id"), "1");

    page.OnBnClickedEdit();
    Combo(page)->setEditText(QStringLiteral("又改名"));
    // Enter is checked as well as Return. The second Edit, on a retyped name, must still point at
    // template 1, so the delete sends id 1.
    QTest::keyClick(Combo(page)->lineEdit(), Qt::Key_Enter);
    page.OnBnClickedEdit(); // a second 编辑 on a retyped name keeps the template
    page.OnBnClickedDelete();
    EXPECT_EQ(Recorder().Last("/setups/delTemplate")->Field("id"), "1");

    page.OnBnClickedNew();
    Combo(page)->setEditText(QStringLiteral("新的"));
    // In New state, Return must not add the name either, and the page stays in New.
    QTest::keyClick(Combo(page)->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(page.EditState(), Page::New);
    EXPECT_EQ(Combo(page)->findText(QStringLiteral("新的")), -1);
}

TEST_F(ExportFieldPageTest, DeletingTheLastTemplateLeavesAnEmptyPage)
{
    Page page;
    // The route is replaced after the page is built, so only the reload that follows the delete
    // sees an empty template array.
    Standin().Router().Add("/setups/getTemplate", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               return StandinReply::Success(Json::Value(Json::arrayValue));
                           });
    page.OnBnClickedDelete();
    // The first box is the confirmation asked for before the delete request.
    EXPECT_EQ(m_boxes->Texts().first(), QStringLiteral("确认是否进行删除操作!"));
    EXPECT_EQ(Recorder().Last("/setups/delTemplate")->Field("id"), "1");
    // With no template left, every list empties except the nine extra candidates, and the state
    // becomes AfterDelete.
    EXPECT_EQ(Combo(page)->count(), 0);
    EXPECT_TRUE(CheckedCodes(page).isEmpty());
    EXPECT_EQ(Keys(page.CandidateFields()).size(), 9); // the extras only
    EXPECT_EQ(List(page, 1076)->GetItemCount(), 0);
    EXPECT_EQ(List(page, 1568)->GetItemCount(), 0);
    EXPECT_TRUE(g_SystemSetting.vecExportField.isEmpty());
    EXPECT_EQ(page.EditState(), Page::AfterDelete);
}

TEST_F(ExportFieldPageTest, NamingChoicesSendTheNamingTemplateAndARefusalPutsTheRadioBack)
{
    Page page;
    // Radios 1718 and 1719 choose custom or default naming, and edit 1698 is enabled only for
    // custom.
    auto* custom = page.findChild<QRadioButton*>("1718");
    auto* byDefault = page.findChild<QRadioButton*>("1719");
    QWidget* edit = Control(page, 1698);
    EXPECT_TRUE(custom->isChecked()); // the seed's naming template is custom
    // Each naming click sends the naming template (id 2, isWhat 2) with the same id, name and
    // template. Only isByGoodsExport differs: 0 for custom, 1 for default.
    page.OnBnClickedNamingCustom();
    const auto first = Recorder().Last("/setups/updateExpTemplate");
    byDefault->setChecked(true);
    page.OnBnClickedNamingDefault();
    const auto second = Recorder().Last("/setups/updateExpTemplate");
    for (const char* name : {"id", "name", "template", "isWhat"})
        EXPECT_EQ(first->Field(name), second->Field(name)) << name;
    EXPECT_EQ(first->Field("isWhat"), "2");
    EXPECT_EQ(first->Field("id"), "2");
    EXPECT_EQ(first->Field("isByGoodsExport"), "0");
    EXPECT_EQ(second->Field("isByGoodsExport"), "1");
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(g_SystemSetting.isByGoodsExport, 1);

    // From here every template update is refused with code -20002.
    Standin().Router().Add("/setups/updateExpTemplate", StandinAccess::Session,
                           [](const StandinRequest&, StandinState&) {
                               return StandinReply::Failure(-20002, "该设置项无权限访问");
                           });
    // After the refusal the radio goes back to default, the edit stays disabled and
    // g_SystemSetting.isByGoodsExport keeps 1.
    custom->setChecked(true);
    page.OnBnClickedNamingCustom();
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("该设置项无权限访问"));
    EXPECT_TRUE(byDefault->isChecked());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(g_SystemSetting.isByGoodsExport, 1);
}

TEST_F(ExportFieldPageTest, WithoutANamingTemplateTheChoiceMakesOne)
{
    // With no naming template, default naming is checked, and choosing custom creates one: empty
    // id, its fixed name and an empty JSON array as template.
    g_SystemSetting.vecExportTemplateByType.clear();
    Page page;
    EXPECT_TRUE(page.findChild<QRadioButton*>("1719")->isChecked());
    page.findChild<QRadioButton*>("1718")->setChecked(true);
    page.OnBnClickedNamingCustom();
    const auto sent = Recorder().Last("/setups/updateExpTemplate");
    EXPECT_EQ(sent->Field("id"), "");
    EXPECT_EQ(sent->Field("name"), "文件命名");
    EXPECT_EQ(sent->Field("template"), "[]");
    EXPECT_EQ(g_SystemSetting.vecExportTemplateByType.size(), 1);

    int mode = -1;
    // Replaces the naming-field dialog with a stub that records the mode it gets. Clear removes
    // the stub again so that later tests get the real dialog.
    SectionFactory::Instance().SetNamingFieldDialogRunner(
        [&mode](QWidget*, int namingMode) { mode = namingMode; });
    page.OnBnClickedEditNaming();
    SectionFactory::Instance().Clear();
    EXPECT_EQ(mode, 0);
}

TEST_F(ExportFieldPageTest, WithoutTheRightNothingCanBeChanged)
{
    // A user with this role may only look: every editing control is disabled except the combo box,
    // and Save sends no request.
    g_CurUser.userRole = QStringLiteral("审计权限");
    Page page;
    for (int id : {1501, 1502, 1503, 1133, 1718, 1719, 1698, 1066, 1559})
        EXPECT_FALSE(Control(page, id)->isEnabled()) << id;
    EXPECT_TRUE(Combo(page)->isEnabled());
    page.OnBnClickedSave();
    EXPECT_EQ(Recorder().Count("/setups/updateExpTemplate"), 0u);
}

} // namespace
