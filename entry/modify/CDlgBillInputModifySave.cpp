// Save and verify, the check-result bar and the ignore action of the modify dialog.
#include "entry/modify/CDlgBillInputModify.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/InvoiceFlatten.h"
#include "cloud/UserInfo.h"
#include "core/JsonAccess.h"
#include "core/config/SystemSettingInfo.h"
#include "core/widgets/MessageBox.h"
#include "entry/ModifyElementText.h"
#include "entry/edit/CDlgBillInputModifyEdit.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/account/SessionCheck.h"
#include "shell/controls/CGdipButton.h"
#include "shell/controls/CImageButton.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>

namespace {

const QString kRequired = QStringLiteral("带 * 为必填项, 请确保必填项填写完整! ");
const QString kDuplicateCheck = QStringLiteral("重复录入检测");
const QString kPrintCheck = QStringLiteral("套打发票检测");

const QList<int> kElementVerified{1, 2, 3, 4, 8, 9, 10, 11, 14, 15, 21, 36, 38, 61, 62, 83, 91, 92, 93, 94};
const QList<int> kDirectlyRead{1, 2, 3, 4, 8, 9, 10, 11, 14, 15, 21, 36, 83, 91, 92};
const QList<int> kExtendedRead{34, 38};
const QList<int> kAmountWithTax{9, 15, 34, 38, 61, 62, 83, 93};

// The text of the first edit of key, or none.
std::optional<QString> EditText(const EditedInvoiceTexts& edited, const QString& key)
{
    for (const auto& [k, text] : edited.fields)
        if (k == key)
            return text;
    return std::nullopt;
}

QString Unblanked(QString text)
{
    return text.remove(u' ');
}

// True when every required field of the type holds more than blanks.
bool RequiredFieldsFilled(const InvoiceTypeFields& type, const EditedInvoiceTexts& edited)
{
    for (const InvoiceFieldItem& definition : type.vecFields) {
        if (definition.nImperSort <= 0)
            continue;
        for (const auto& [key, text] : edited.fields)
            if (key == definition.CloudName && Unblanked(text).isEmpty())
                return false;
    }
    return true;
}

void ShowError(QWidget* parent, const QString& text)
{
    ShowMessageBox(parent, text, QMessageBox::Ok, QMessageBox::Critical);
}

// The value of a definition in the parsed element text.
QString MemberValue(const Json::Value& object, const InvoiceFieldItem& definition)
{
    const Json::Value& member = object[definition.CloudName.toStdString()];
    if (member.isNull() || member.isArray())
        return FlattenDetailRows(member, definition.details, MissingCell::Empty);
    if (member.isInt())
        return QString::number(member.asInt());
    return member.isConvertibleTo(Json::stringValue) ? QString::fromStdString(member.asString()) : QString();
}

QString LastFieldValue(const QList<InvoiceFieldItem>& fields, const QString& key)
{
    QString value;
    for (const InvoiceFieldItem& item : fields)
        if (item.CloudName == key)
            value = item.value;
    return value;
}

} // namespace

void CDlgBillInputModify::OnBnClickedSaveAndAudit()
{
    CHttpsCommon::CheckLogin();
    if (ShowPendingForcedLogout(this))
        return;
    QMap<QString, QString> custom;
    QString orderNo, elementText;
    if (!ReadEditor(custom, orderNo, elementText))
        return;
    // Travel legs as the user left them.
    m_CurRecord.allopatry = m_Editor->CollectedLegs();
    if (kElementVerified.contains(m_CurRecord.invoiceType))
        Verify(orderNo, elementText, custom);
    else
        Rebuild(elementText, custom);
}

// Reads the editor into the current record; false when a required field is empty (shown).
bool CDlgBillInputModify::ReadEditor(QMap<QString, QString>& custom, QString& orderNo, QString& elementText)
{
    const QString typeName = m_Editor->GetSelectedTypeName();
    m_CurRecord.costType = m_Editor->Record().costType;
    if (g_SystemSetting.invoiceSetups.openMome != 0)
        for (const KeyedControl& edit : m_Editor->CustomEdits())
            if (!custom.contains(edit.key))
                custom.insert(edit.key, edit.Text());
    const EditedInvoiceTexts edited = m_Editor->EditedTexts();
    for (const auto& [key, text] : edited.fields) {
        if (key == QLatin1String("amountTax"))
            m_CurRecord.amountTax = text;
        else if (key == QLatin1String("billingDate"))
            m_CurRecord.billingDate = text;
    }
    const auto read = [&edited](const char* key, QString& into) {
        if (const auto text = EditText(edited, QString::fromLatin1(key)))
            into = *text;
    };
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        if (type.InvoiceTypeName != typeName)
            continue;
        if (!RequiredFieldsFilled(type, edited)) {
            ShowError(this, kRequired);
            return false;
        }
        const int code = type.InvoiceTypeIndex;
        const bool direct = kDirectlyRead.contains(code), extended = kExtendedRead.contains(code);
        if (direct || extended) {
            m_CurRecord.invoiceType = code;
            read("invoiceCode", m_CurRecord.invoiceCode);
            read("invoiceNumber", m_CurRecord.invoiceNumber);
            read("billingDate", m_CurRecord.billingDate);
            m_CurRecord.billingDate = Unblanked(m_CurRecord.billingDate);
            if (m_CurRecord.billingDate.isEmpty()) {
                ShowError(this, kRequired);
                return false;
            }
            read(direct ? "totalAmount" : "amountTax",
                 direct ? m_CurRecord.totalAmount : m_CurRecord.amountTax);
            read("checkCode", m_CurRecord.checkCode);
            if (extended) {
                read("salesTaxNo", m_CurRecord.salesTaxNo);
                read("orderNo", orderNo);
            }
        }
        if (direct)
            continue;
        m_CurRecord.invoiceType = code;
        elementText = BuildModifyElementText(type, code, m_CurRecord, edited);
        break;
    }
    return true;
}

void CDlgBillInputModify::Verify(const QString& orderNo, const QString& elementText,
                                 const QMap<QString, QString>& custom)
{
    const int type = m_CurRecord.invoiceType;
    InvoiceElementInfo elements;
    elements.invoiceCode = m_CurRecord.invoiceCode;
    elements.invoiceNumber = m_CurRecord.invoiceNumber;
    elements.billingDate = m_CurRecord.billingDate;
    elements.amount = kAmountWithTax.contains(type) ? m_CurRecord.amountTax : m_CurRecord.totalAmount;
    elements.checkCode = m_CurRecord.checkCode;
    elements.salesTaxNo = m_CurRecord.salesTaxNo;
    elements.invoiceType = type;
    elements.imgPath = m_CurRecord.imgPath;
    elements.orderNo = orderNo;
    elements.val = elementText;
    const int state = m_CurRecord.examineState;
    if (state != 1 && state != 3 && state != 7 && !m_bForceEdit) {
        m_ResultRecord = m_CurRecord;
    } else {
        m_bForceEdit = false;
        if (m_nOpenMode == 1) {
            QString message;
            InvoiceRecord fresh;
            const int code = CHttpsCommon::AddInvoiceElementPur_Pro(
                m_CurRecord.collectionType, fresh, type == 21, g_CurUser.uid, message, type == 36,
                type == 38 ? 38 : 0, elements);
            fresh.id = m_CurRecord.id;
            fresh.vid = m_CurRecord.vid;
            m_ResultRecord = fresh;
            // A session ended by the answer saves nothing.
            if (ShowPendingForcedLogout(this))
                return;
            if (m_ResultRecord.amountTax.isEmpty())
                m_ResultRecord.amountTax = m_CurRecord.amountTax;
            for (InvoiceFieldItem& item : m_ResultRecord.fields)
                if (item.CloudName == QLatin1String("amountTax")) {
                    item.value = m_CurRecord.amountTax;
                    break;
                }
            QString hit;
            if (m_doc.m_dbManage.CheckRepeatEntry(
                    m_ResultRecord, QString(), LastFieldValue(m_ResultRecord.fields, "invoiceCode"),
                    LastFieldValue(m_ResultRecord.fields, "invoiceNumber"), true, &m_CurRecord, hit) >= 1)
                for (InvoiceCheckResult& result : m_ResultRecord.linkInfo)
                    if (result.name == kDuplicateCheck) {
                        result.code = InvoiceCheckResult::Failed;
                        result.msg = hit;
                        m_ResultRecord.examineState = 7;
                        break;
                    }
            m_bEditable = false;
            if (code != 0) {
                ShowError(this,
                          message.isEmpty() ? QStringLiteral("网络异常，数据上传失败，请重新上传") : message);
                return;
            }
        }
    }
    m_ResultRecord.momeInfo = custom;
    accept();
}

// Types the cloud does not verify: the typed values become the record's fields.
void CDlgBillInputModify::Rebuild(const QString& elementText, const QMap<QString, QString>& custom)
{
    Json::Value parsed;
    if (m_nOpenMode == 1 && JsonParseString(elementText.toStdString(), parsed) && parsed.isObject()) {
        m_CurRecord.fields.clear();
        for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
            if (type.InvoiceTypeIndex != m_CurRecord.invoiceType)
                continue;
            for (const InvoiceFieldItem& definition : type.vecFields) {
                InvoiceFieldItem item = definition;
                item.value = MemberValue(parsed, definition);
                if (item.CloudName == QLatin1String("amountTax"))
                    m_CurRecord.totalAmount = item.value;
                m_CurRecord.fields.append(item);
            }
            break;
        }
    }
    m_ResultRecord = m_CurRecord;
    m_ResultRecord.momeInfo = custom;
    accept();
}

void CDlgBillInputModify::OnBnClickedIgnoreWarning()
{
    m_ResultRecord = m_CurRecord;
    for (InvoiceCheckResult& result : m_ResultRecord.linkInfo)
        if (result.name == kPrintCheck) {
            result.code = InvoiceCheckResult::IgnoredWarning;
            result.name = kPrintCheck + QStringLiteral("[已忽略]");
            result.msg = QStringLiteral("已忽略");
            m_ResultRecord.examineState = 2;
        }
    accept();
}

QRect CDlgBillInputModify::CheckArea(int& h) const
{
    const QRect box = m_grpResults->geometry();
    const int textHeight = QFontMetrics(font()).height();
    const QRect area(QPoint(box.left() + 25, box.top() + textHeight + 5),
                     QPoint(box.right() - 5, box.bottom() - 5));
    h = area.height() / 7;
    return area;
}

void CDlgBillInputModify::ShowCheckResults(QList<InvoiceCheckResult> results)
{
    qDeleteAll(m_vecCheckTags);
    m_vecCheckTags.clear();
    int h = 0;
    const QRect area = CheckArea(h);
    QFont tagFont(QStringLiteral("黑体"));
    tagFont.setPixelSize(std::max(1, static_cast<int>(h * 0.5)));
    const QFontMetrics metrics(tagFont);
    const int p = static_cast<int>(h * 4.0 / 5.0);
    int x = area.left(), r = 0;
    for (int i = 0; i < results.size(); ++i) {
        const InvoiceCheckResult& result = results[i];
        static const QMap<int, int> kKinds{{1, 0}, {2, 1}, {3, 2}, {5, 0}, {6, 3}};
        if (!kKinds.contains(result.code))
            continue;
        const int w = metrics.horizontalAdvance(result.name) + 2 * p;
        if (area.right() - x < w) {
            r += h;
            x = area.left();
        }
        auto* tag = new CImageButton(p, this);
        tag->Create(result.name, QRect(x, area.top() + r, w, h), this, kFirstTagId + i, kKinds[result.code],
                    static_cast<int>(h * 0.5), static_cast<int>(p * 0.2));
        tag->SetBkColor(palette().color(QPalette::Button));
        tag->setToolTip(result.msg);
        tag->show();
        m_vecCheckTags.append(tag);
        x += w;
    }
    QString reason;
    bool ignore = false;
    for (const InvoiceCheckResult& result : results) {
        if (result.code == InvoiceCheckResult::Failed) {
            reason = result.msg;
            ignore = false;
            break;
        }
        if (result.code == 6) {
            reason = result.msg;
            ignore = true;
        }
    }
    m_lblReason->setText(reason);
    LayoutReason(ignore && m_nOpenMode == 1, area, h);
    update(m_grpResults->geometry());
}

void CDlgBillInputModify::LayoutReason(bool ignoreShown, const QRect& area, int h)
{
    QFont reasonFont(QStringLiteral("黑体"));
    reasonFont.setPixelSize(std::max(1, static_cast<int>(h * 0.5)));
    m_lblReason->setFont(reasonFont);
    QPalette red = m_lblReason->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_lblReason->setPalette(red);
    m_btnIgnore->setVisible(ignoreShown);
    if (!ignoreShown) {
        m_lblReason->setGeometry(area.left(), area.bottom() - h, area.width(), h);
        return;
    }
    const double w = 0.8 * h * 80 / 35;
    const int before = m_btnIgnore->width();
    m_btnIgnore->setGeometry(area.left(), static_cast<int>(area.bottom() - 0.9 * h), static_cast<int>(w),
                             static_cast<int>(0.8 * h));
    m_lblReason->setGeometry(static_cast<int>(area.left() + w + 5), area.bottom() - h,
                             area.width() - before - 5, h);
}
