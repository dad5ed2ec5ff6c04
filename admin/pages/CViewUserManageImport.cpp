// The import of users from a workbook and the error workbook of the rejected rows.
#include "admin/pages/CViewUserManage.h"

#include "admin/users/OrgDirectory.h"
#include "cloud/CloudReply.h"
#include "cloud/requests/CUserRequests.h"
#include "core/RolePolicy.h"
#include "core/ServerClock.h"
#include "core/TextUtils.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/FileDialogs.h"
#include "core/widgets/MessageBox.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "shell/controls/OffUiCall.h"

#include <cmath>
#include <optional>

const QString CViewUserManage::kImportInstruction = QStringLiteral(
    "说明://r//n1.不能对本Excel工作表标题项进行增加、删除、修改，否则影响数据录入；/r/"
    "n2.导入列表默认员工权限，"
    "添加财务权限请在系统中手动添加；/r/"
    "n3.此Excel表格公司名称只能为一个，多公司请重新生成Excel表格并再次录入；/"
    "r/n4.该表中的公司名称要与系统设置模块中的公司信息相匹配，否则影响数据录入；/r/n5.带“*”号的为必填项，"
    "缺失一项则影响数据录入；/r/n6.手机号必须保证唯一性，否则影响数据录入");

namespace {

constexpr int kNoCompany = -1111;

struct ImportOutcome {
    QList<UserInfo> accepted;
    QList<UserInfo> rejected;
    QStringList reasons;
    void Reject(const UserInfo& user, const QString& reason)
    {
        rejected.append(user);
        reasons.append(reason);
    }
};

// Columns A to E: company, department, name, mobile, e-mail.
constexpr std::initializer_list<int> kImportColumns = {0, 1, 2, 3, 4};

// A number cell reads as its value truncated toward zero, so an eleven-digit mobile keeps its
// digits. A value no 64-bit integer holds (1E+19, infinity) reads as a spreadsheet shows it.
QString NumberText(double value)
{
    const double whole = std::trunc(value);
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (std::isfinite(whole) && whole >= -kLimit && whole < kLimit)
        return QString::number(static_cast<qint64>(whole));
    return QString::number(value, 'G', 15);
}

QString CellText(const WorkbookReader& book, int row, int column)
{
    switch (book.Kind(row, column)) {
    case CellKind::Number:
    case CellKind::Boolean:
        return NumberText(book.Number(row, column));
    case CellKind::Text:
    case CellKind::Error:
        return book.Text(row, column);
    case CellKind::Empty:
        break;
    }
    return {};
}

UserInfo ReadRow(const WorkbookReader& book, int row)
{
    UserInfo user;
    user.orgName = CellText(book, row, 0).remove(QLatin1Char(' '));
    user.department = CellText(book, row, 1);
    user.name = CellText(book, row, 2);
    user.mobile = CellText(book, row, 3);
    user.email = CellText(book, row, 4);
    user.userRole = UserRoleText(UserRole::Finance);
    user.orgId = kNoCompany;
    return user;
}

// The company the file names: the first row naming a known company fixes it for the whole file.
class FileCompany {
public:
    explicit FileCompany(QList<CompanyInfo> companies) : m_companies(std::move(companies)) {}

    int OrgIdFor(const QString& name)
    {
        if (m_name.isEmpty()) {
            for (const CompanyInfo& company : m_companies)
                if (company.orgName == name) {
                    m_name = company.orgName;
                    m_orgId = company.orgId;
                }
            return m_name.isEmpty() ? kNoCompany : m_orgId;
        }
        return name == m_name ? m_orgId : kNoCompany;
    }

private:
    QList<CompanyInfo> m_companies;
    QString m_name;
    int m_orgId = kNoCompany;
};

QList<UserQuotaItem> DefaultQuota(const QList<FeeTypeInfo>& feeTypes)
{
    QList<UserQuotaItem> quota;
    for (const FeeTypeInfo& fee : feeTypes)
        quota.append(
            {fee.key, fee.key == QStringLiteral("餐饮费") ? QStringLiteral("1000") : QStringLiteral("200")});
    quota.append({QStringLiteral("总额"), QStringLiteral("2000")});
    return quota;
}

// What the checks of the rows read of the settings object, copied for the reading off the UI thread.
struct ImportBasis {
    QList<CompanyInfo> companies;
    QList<FeeTypeInfo> feeTypes;
};

ImportOutcome CheckRows(const WorkbookReader& book, const ImportBasis& basis)
{
    ImportOutcome outcome;
    FileCompany fileCompany(basis.companies);
    // Row 1 holds the instructions and row 2 the titles, whatever they say. The data ends with
    // the last row that fills a column the import reads: a stray cell further right or below
    // (formatting, a note) adds no blank rows.
    const int end = book.LastRowWithValue(kImportColumns);
    for (int row = 2; row < end; ++row) {
        UserInfo user = ReadRow(book, row);
        QString message;
        if (user.orgName.isEmpty() || user.department.isEmpty() || user.name.isEmpty()) {
            outcome.Reject(user, QStringLiteral("数据不完整"));
        } else if (!CheckMobileNumber(user.mobile, message)) {
            outcome.Reject(user, message);
        } else if ((user.orgId = fileCompany.OrgIdFor(user.orgName)) < 0) {
            outcome.Reject(user, QStringLiteral("与公司名称不一致"));
        } else {
            outcome.accepted.append(user);
        }
    }
    const QList<UserQuotaItem> quota = DefaultQuota(basis.feeTypes);
    for (UserInfo& user : outcome.accepted)
        user.quota = quota;
    return outcome;
}

} // namespace

int CViewUserManage::ImportUsersFromExcel(const QString& path)
{
    // A large workbook takes a while to read: that happens off the UI thread too.
    const ImportBasis basis{g_SystemSetting.vecCompany, g_SystemSetting.invoiceSetups.feeTypelist};
    const auto checked = WaitOffUi(this, [path, basis] {
        const std::unique_ptr<WorkbookReader> book = WorkbookReader::Open(path);
        return book ? std::optional<ImportOutcome>(CheckRows(*book, basis)) : std::nullopt;
    });
    if (!checked)
        return 0;
    if (!*checked)
        return -1;
    ImportOutcome outcome = **checked;
    if (!outcome.accepted.isEmpty()) {
        struct Answer {
            CloudReply reply;
            AddUserResult result;
        };
        const auto answer = WaitOffUi(this, [users = outcome.accepted] {
            Answer a;
            a.reply.code = CUserRequests::AddUser(users, a.result, a.reply.message);
            return a;
        });
        if (!answer)
            return 0;
        if (!answer->reply.Succeeded()) {
            ShowMessageBox(this, answer->reply.message, QMessageBox::Ok, QMessageBox::Critical);
        } else {
            if (!RefetchDepartments(this) || !RunUserQuery(QString(), QString()))
                return 0;
            for (int i = 0; i < answer->result.errorUser.size(); ++i)
                outcome.Reject(answer->result.errorUser[i], answer->result.errorInfo.value(i));
        }
    }
    if (outcome.rejected.isEmpty())
        return 0;
    const QString question =
        QStringLiteral("员工录入失败%1条,失败数据是否导出Excel?").arg(outcome.rejected.size());
    if (ShowMessageBox(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoIcon) !=
        QMessageBox::Yes)
        return 0;
    const QString target = PickSaveFile(FormatServerTime(3), QStringLiteral("Excel(*.xlsx)"));
    if (target.isEmpty())
        return 0;
    if (!WriteErrorWorkbook(outcome.rejected, outcome.reasons, XlsxNameFor(target)))
        ShowMessageBox(this, QStringLiteral("失败数据导出失败！"), QMessageBox::Ok, QMessageBox::Critical);
    return 0;
}

bool CViewUserManage::WriteErrorWorkbook(const QList<UserInfo>& users, const QStringList& reasons,
                                         const QString& path)
{
    WorkbookWriter book;
    const int sheet = book.AddSheet(QStringLiteral("错误数据"));
    book.WriteText(sheet, 0, 0, kImportInstruction);
    book.MergeCells(sheet, 0, 0, 0, 5);
    const QStringList titles = {QStringLiteral("公司名称"), QStringLiteral("部门名称"),
                                QStringLiteral("用户名"),   QStringLiteral("手机号"),
                                QStringLiteral("email"),    QStringLiteral("错误原因")};
    for (int column = 0; column < titles.size(); ++column)
        book.WriteText(sheet, 1, column, titles[column]);
    for (int i = 0; i < users.size(); ++i) {
        const UserInfo& user = users[i];
        const QString cells[] = {user.orgName, user.department, user.name,
                                 user.mobile,  user.email,      reasons.value(i)};
        for (int column = 0; column < 6; ++column)
            book.WriteText(sheet, i + 2, column, cells[column]);
    }
    return book.Save(path);
}
