#include "UserManageTest.h"

#include "core/JsonAccess.h"
#include "core/widgets/FileDialogs.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "platform/workbook/XlsxPackage.h"
#include "shell/controls/CListCtrlCl.h"
#include "support/Sandbox.h"

#include <QFile>
#include <cmath>
#include <functional>
#include <json/json.h>
#include <limits>
#include <variant>

namespace {

using Cell = std::variant<QString, double>;

// Gives each test its own folder and helpers for writing import books and reading back the last
// addUser payload.
class UserImportTest : public UserManageTest {
protected:
    // Built when the fixture is constructed, so each test gets a fresh folder that holds both its
    // input books and the error workbooks it saves.
    QString dir = qvtest::MakeTempFolder(QStringLiteral("import"));

    // An import workbook: the instruction and title rows, then the data rows from row 3.
    QString WriteBook(const char* name, const std::vector<std::vector<Cell>>& rows,
                      const std::function<void(WorkbookWriter&, int sheet)>& more = {})
    {
        WorkbookWriter book;
        const int sheet = book.AddSheet(QStringLiteral("Sheet1"));
        // Row 0 holds the instruction and row 1 a title, so rows[r] lands at sheet row r + 2; the
        // test's first data row is sheet row 2.
        book.WriteText(sheet, 0, 0, QStringLiteral("说明"));
        book.WriteText(sheet, 1, 0, QStringLiteral("公司名称*"));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                // Text cells are written as strings and doubles as numeric cells, so tests can
                // check how a numeric mobile such as 13900000001.0 is turned into text.
                if (const QString* text = std::get_if<QString>(&rows[r][c]))
                    book.WriteText(sheet, int(r) + 2, int(c), *text);
                else
                    book.WriteNumber(sheet, int(r) + 2, int(c), std::get<double>(rows[r][c]));
            }
        // Lets a test add cells outside the data grid before saving, such as the far-off stray
        // cell in the last test.
        if (more)
            more(book, sheet);
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        // A failed save is recorded as a test failure, but the path is still returned.
        EXPECT_TRUE(book.Save(path));
        return path;
    }
    Json::Value LastAddUserObj()
    {
        Json::Value obj;
        EXPECT_TRUE(JsonParseString(LastField("/users/addUser", "obj"), obj));
        return obj;
    }
};

// The demo organisation's two companies; in the tests below, imports of kDemo rows go out with
// orgId 1001 and imports of kNanjing rows with 1002.
const QString kDemo = QStringLiteral("演示科技有限公司");
const QString kNanjing = QStringLiteral("演示科技(南京)有限公司");

} // namespace

TEST_F(UserImportTest, ChecksRowsSendsTheAcceptedOnesAndSavesTheRejectedOnes)
{
    // Five rows, each meant for a different outcome. The space-padded company name with a numeric
    // mobile is accepted. The empty company fails as incomplete, the mobile 123 fails its format
    // check, and the Nanjing row differs from the first row's company. The numeric department 12.7
    // passes locally, but its mobile is refused by the service.
    const QString book = WriteBook(
        "users.xlsx",
        {
            {QStringLiteral(" 演示科技 有限公司 "), QStringLiteral("财务部"), QStringLiteral("张三"),
             13900000001.0},
            {QString(), QStringLiteral("财务部"), QStringLiteral("李四"), QStringLiteral("13900000002")},
            {kDemo, QStringLiteral("财务部"), QStringLiteral("王五"), QStringLiteral("123")},
            {kNanjing, QStringLiteral("销售部"), QStringLiteral("赵六"), QStringLiteral("13900000003"),
             QStringLiteral("z@demo.cn")},
            {kDemo, 12.7, QStringLiteral("钱七"), QStringLiteral("13800000004")},
        });
    auto page = OpenPage();
    // Yes answers the export question; the hook then returns a path without a suffix, and the
    // workbook is later read from errors.xlsx.
    m_boxes->QueueAnswer(QMessageBox::Yes);
    SetFileDialogHook([&](QFileDialog&) { return QStringList{dir + QStringLiteral("/errors")}; });
    // The import returns 0 even though rows were rejected.
    EXPECT_EQ(page->ImportUsersFromExcel(book), 0);

    const Json::Value obj = LastAddUserObj();
    EXPECT_TRUE(obj["orgId"].isInt());
    EXPECT_EQ(obj["orgId"].asInt(), 1001);
    // Rows 1 and 5 pass. The numeric mobile is sent without a decimal part, and the padded company
    // still resolves to orgId 1001.
    ASSERT_EQ(obj["users"].size(), 2u);
    EXPECT_EQ(obj["users"][0]["mobile"].asString(), "13900000001");
    EXPECT_EQ(obj["users"][1]["department"].asString(), "12");
    // Every imported user gets the finance role and the same quota JSON string of exactly three
    // entries, whatever the book held.
    for (const Json::Value& user : obj["users"]) {
        EXPECT_EQ(user["userRole"].asString(), "财务权限");
        Json::Value quota;
        ASSERT_TRUE(JsonParseString(user["quota"].asString(), quota));
        EXPECT_EQ(quota["交通费"].asString(), "200");
        EXPECT_EQ(quota["餐饮费"].asString(), "1000");
        EXPECT_EQ(quota["总额"].asString(), "2000");
        EXPECT_EQ(quota.size(), 3u);
    }
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("员工录入失败4条,失败数据是否导出Excel?"));
    bool listed = false;
    // The accepted user shows up in column 4 of the refreshed list, so the page reloads after the
    // import.
    for (int row = 0; row < page->UserList()->GetItemCount(); ++row)
        listed |= page->UserList()->GetItemText(row, 4) == QStringLiteral("13900000001");
    EXPECT_TRUE(listed);

    // The error workbook: saved as .xlsx, local rejections first, then the server's.
    const QString saved = dir + QStringLiteral("/errors.xlsx");
    const auto errors = WorkbookReader::Open(saved);
    ASSERT_TRUE(errors);
    // Cell A1 is checked against the page's constant, and the constant against a literal, so a
    // change to either text fails here.
    EXPECT_EQ(errors->Text(0, 0), CViewUserManage::kImportInstruction);
    EXPECT_EQ(
        CViewUserManage::kImportInstruction,
        QStringLiteral(
            "说明://r//n1.不能对本Excel工作表标题项进行增加、删除、修改，否则影响数据录入；/r/"
            "n2.导入列表默认员工权限，添加财务权限请在系统中手动添加；/r/"
            "n3.此Excel表格公司名称只能为一个，多公司请重新生成Excel表格并再次录入；/r/"
            "n4.该表中的公司名称要与系统设置模块中的公司信息相匹配，否则影响数据录入；/r/"
            "n5.带“*”号的为必填项，缺失一项则影响数据录入；/r/n6.手机号必须保证唯一性，否则影响数据录入"));
    // Row 1 repeats the import titles with a reason column added. Rows 2 to 5 keep each rejected
    // row's cells as text, with 12.7 written back as 12 and blank cells as empty strings.
    const QStringList titles = {"公司名称", "部门名称", "用户名", "手机号", "email", "错误原因"};
    const QStringList expected[] = {
        titles,
        {"", "财务部", "李四", "13900000002", "", "数据不完整"},
        {kDemo, "财务部", "王五", "123", "", "手机号格式不正确"},
        {kNanjing, "销售部", "赵六", "13900000003", "z@demo.cn", "与公司名称不一致"},
        {kDemo, "12", "钱七", "13800000004", "", "该手机号已被注册"},
    };
    for (int row = 1; row <= 5; ++row)
        for (int column = 0; column < 6; ++column)
            EXPECT_EQ(errors->Text(row, column), expected[row - 1][column]) << row << "," << column;
    // LastRow counts rows: here that is the instruction, the titles and four failures at rows 2 to
    // 5, which makes 6.
    EXPECT_EQ(errors->LastRow(), 6);
    // The raw package shows the instruction merged across the six columns A1:F1 and the sheet
    // named 错误数据.
    const auto package = XlsxPackage::Open(saved);
    ASSERT_TRUE(package);
    std::string sheetXml, bookXml;
    ASSERT_TRUE(package->Read("xl/worksheets/sheet1.xml", sheetXml));
    ASSERT_TRUE(package->Read("xl/workbook.xml", bookXml));
    EXPECT_NE(sheetXml.find(R"(<mergeCell ref="A1:F1"/>)"), std::string::npos);
    EXPECT_NE(bookXml.find(R"(name="错误数据")"), std::string::npos);

    // Imported again, rows 1 and 2 are skipped and the reasons ignored: 赵六 now fixes the company.
    m_boxes->QueueAnswer(QMessageBox::No);
    // The error workbook is imported as is. Its instruction and title rows take the places of the
    // two skipped rows, and the reason column at index 5 is not read.
    page->ImportUsersFromExcel(saved);
    const Json::Value again = LastAddUserObj();
    // orgId 1002 shows that this request goes to the Nanjing company of 赵六's row.
    EXPECT_EQ(again["orgId"].asInt(), 1002);
    ASSERT_EQ(again["users"].size(), 1u);
    EXPECT_EQ(again["users"][0]["name"].asString(), "赵六");
    EXPECT_EQ(again["users"][0]["email"].asString(), "z@demo.cn");
    // 李四, 王五 and 钱七 still fail, three in all; No declines the export, so no file dialog is needed.
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("员工录入失败3条,失败数据是否导出Excel?"));
}

TEST_F(UserImportTest, RowsRefusedLocallySendNothingAndAServerRefusalIsShown)
{
    // The only row names a company the organisation does not have, so nothing passes the local
    // checks.
    const QString book =
        WriteBook("unknown.xlsx", {
                                      {QStringLiteral("别的公司"), QStringLiteral("财务部"),
                                       QStringLiteral("张三"), QStringLiteral("13900000001")},
                                  });
    auto page = OpenPage();
    // No declines the export; the hook records whether the save dialog was ever shown.
    m_boxes->QueueAnswer(QMessageBox::No);
    bool asked = false;
    SetFileDialogHook([&](QFileDialog&) {
        asked = true;
        return QStringList();
    });
    page->ImportUsersFromExcel(book);
    // With every row rejected locally, no request is sent at all.
    EXPECT_EQ(Recorder().Count("/users/addUser"), 0u);
    EXPECT_EQ(m_boxes->Texts(), QStringList{QStringLiteral("员工录入失败1条,失败数据是否导出Excel?")});
    EXPECT_FALSE(asked);
    // A book that cannot be opened returns -1.
    EXPECT_EQ(page->ImportUsersFromExcel(dir + QStringLiteral("/none.xlsx")), -1);

    // The service refuses the whole request: its message comes before the question.
    const QString good =
        WriteBook("good.xlsx",
                  {{kDemo, QStringLiteral("财务部"), QStringLiteral("张三"), QStringLiteral("13900000001")},
                   {QString(), QStringLiteral("财务部")}});
    // The finance user is refused by the service for adding users.
    SignInAsUser(kFinance);
    // Ok answers the service's refusal box, and No answers the export question that follows it.
    m_boxes->QueueAnswer(QMessageBox::Ok);
    m_boxes->QueueAnswer(QMessageBox::No);
    page->ImportUsersFromExcel(good);
    // mid(1) skips the question left by the first import. The count stays 1: only the incomplete
    // second row is counted, not the refused request's row.
    EXPECT_EQ(m_boxes->Texts().mid(1),
              (QStringList{QStringLiteral("该设置项无权限访问"),
                           QStringLiteral("员工录入失败1条,失败数据是否导出Excel?")}));
}

TEST_F(UserImportTest, HugeNumberMobilesAreRejectedAsTypedAndAStrayCellFarDownAddsNoRows)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 张三's mobile is the only valid one. Infinite, NaN and huge numbers fail, and the empty row
    // counts as incomplete, making five failures.
    const QString book =
        WriteBook("stray.xlsx",
                  {
                      {kDemo, QStringLiteral("财务部"), QStringLiteral("张三"), 13900000001.0},
                      {kDemo, QStringLiteral("财务部"), QStringLiteral("李四"), 1e19},
                      {kDemo, QStringLiteral("财务部"), QStringLiteral("王五"), 1e300},
                      {kDemo, QStringLiteral("财务部"), QStringLiteral("赵六"), -inf},
                      {},
                      {kDemo, QStringLiteral("财务部"), QStringLiteral("钱七"), std::nan("")},
                  },
                  [](WorkbookWriter& writer, int sheet) {
                      // A note far down in a column the import does not read.
                      writer.WriteText(sheet, 1048575, 7, QStringLiteral("备注"));
                  });
    auto page = OpenPage();
    m_boxes->QueueAnswer(QMessageBox::Yes);
    SetFileDialogHook([&](QFileDialog&) { return QStringList{dir + QStringLiteral("/errors.xlsx")}; });
    page->ImportUsersFromExcel(book);
    // Only 张三 is sent. The note at the sheet's last row index, 1048575, in unread column H does
    // not add a run of blank rows to the failures.
    EXPECT_EQ(LastAddUserObj()["users"].size(), 1u);
    EXPECT_EQ(m_boxes->Last(), QStringLiteral("员工录入失败5条,失败数据是否导出Excel?"));
    const auto errors = WorkbookReader::Open(dir + QStringLiteral("/errors.xlsx"));
    ASSERT_TRUE(errors);
    QStringList mobiles, reasons;
    // Failures start at sheet row 2, below the instruction and titles; LastRow is one past the
    // last filled row.
    for (int row = 2; row < errors->LastRow(); ++row) {
        mobiles << errors->Text(row, 3);
        reasons << errors->Text(row, 5);
    }
    // Huge and infinite numbers are written back in their short display form, not expanded into
    // long digit strings.
    EXPECT_EQ(mobiles.mid(0, 3), (QStringList{"1E+19", "1E+300", "-INF"}));
    EXPECT_EQ(mobiles[3], QString()); // the blank row inside the data
    EXPECT_EQ(reasons[3], QStringLiteral("数据不完整"));
    // The NaN row at index 4 is counted among the five failures, but its written cells are not
    // checked.
    EXPECT_EQ(reasons.mid(0, 3), QStringList(3, QStringLiteral("手机号格式不正确")));
}
