// Save and verify, the check-result bar and the ignore action of the modify dialog.
#include "entry/modify/CDlgBillInputModify.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/ForcedLogout.h"
#include "cloud/InvoiceAnswerReader.h"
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
#include "shell/controls/OffUiCall.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPointer>

namespace {

// Turns the field editor's values into a saved invoice and shows the check results. RunSave lets
// only one save run at a time. TakeTyped snapshots the editor and record, and ReadTyped moves the
// typed texts into the record and rejects empty required fields. Types in kElementVerified then go
// to the service through Verify and SendVerification, with a duplicate check in the store, all off
// the window's thread; other types are rebuilt locally by Rebuild. Both paths end in AcceptResult,
// which passes m_ResultRecord to the opener's store callback before closing with OK.
const QString kRequired = QStringLiteral("带 * 为必填项, 请确保必填项填写完整! ");
const QString kDuplicateCheck = QStringLiteral("重复录入检测");
const QString kPrintCheck = QStringLiteral("套打发票检测");

// The type-code sets steer the save. kElementVerified chooses Verify over Rebuild. kDirectlyRead
// types read their keys into the record and build no element text. kExtendedRead types also read
// salesTaxNo and orderNo, and build element text. kAmountWithTax sends amountTax rather than
// totalAmount as the amount.
const QList<int> kElementVerified{1, 2, 3, 4, 8, 9, 10, 11, 14, 15, 21, 36, 38, 61, 62, 83, 91, 92, 93, 94};
const QList<int> kDirectlyRead{1, 2, 3, 4, 8, 9, 10, 11, 14, 15, 21, 36, 83, 91, 92};
const QList<int> kExtendedRead{34, 38};
const QList<int> kAmountWithTax{9, 15, 34, 38, 61, 62, 83, 93};

// The text of the first edit of key, or none.
std::optional<QString> EditText(const EditedInvoiceTexts& edited, const QString& key)
{
    // The first entry for the key wins. An empty text still counts as present and overwrites the
    // target in ReadTyped.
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
    // Only definitions with nImperSort above 0 are required, and only keys present in the edits
    // are tested. Blanks are removed first, so a text of spaces alone counts as empty.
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
    // Null or array members are flattened as detail rows, with empty cells for missing ones.
    // Integers print as numbers, anything else convertible to string gives its text, and the rest
    // give empty.
    const Json::Value& member = object[definition.CloudName.toStdString()];
    if (member.isNull() || member.isArray())
        return FlattenDetailRows(member, definition.details, MissingCell::Empty);
    if (member.isInt())
        return QString::number(member.asInt());
    return member.isConvertibleTo(Json::stringValue) ? QString::fromStdString(member.asString()) : QString();
}

QString LastFieldValue(const QList<InvoiceFieldItem>& fields, const QString& key)
{
    // Unlike EditText, the last matching field wins here.
    QString value;
    for (const InvoiceFieldItem& item : fields)
        if (item.CloudName == key)
            value = item.value;
    return value;
}

} // namespace

void CDlgBillInputModify::OnBnClickedSaveAndAudit()
{
    RunSave([this] { SaveAndAudit(TakeTyped()); });
}

void CDlgBillInputModify::RunSave(const std::function<void()>& save)
{
    // A press that comes while a save is running is dropped. The flag is reset only if the dialog
    // still exists, since it may be destroyed during the save's waits.
    if (m_bSaving)
        return;
    const QPointer<CDlgBillInputModify> alive(this);
    m_bSaving = true;
    save();
    if (alive)
        m_bSaving = false;
}

// The editor as it stands at the press: the save belongs to this record whatever shows later.
CDlgBillInputModify::TypedInvoice CDlgBillInputModify::TakeTyped() const
{
    TypedInvoice typed;
    typed.record = m_CurRecord;
    typed.typeName = m_Editor->GetSelectedTypeName();
    typed.costType = m_Editor->Record().costType;
    // Custom texts are taken only when openMome is not 0, and for a repeated key the first edit
    // wins.
    if (g_SystemSetting.invoiceSetups.openMome != 0)
        for (const KeyedControl& edit : m_Editor->CustomEdits())
            if (!typed.custom.contains(edit.key))
                typed.custom.insert(edit.key, edit.Text());
    typed.edited = m_Editor->EditedTexts();
    // Travel legs as the user left them.
    typed.record.allopatry = m_Editor->CollectedLegs();
    return typed;
}

void CDlgBillInputModify::SaveAndAudit(TypedInvoice typed)
{
    if (!ProbeSessionOrRestart(this))
        return;
    QString orderNo, elementText;
    // The record gets the typed values even when a required field is missing. They reach
    // m_CurRecord only if it is still the record pressed on.
    const bool filled = ReadTyped(typed, orderNo, elementText);
    // The current record takes the typed values while it is still the one pressed on.
    if (m_CurRecord.id == typed.record.id)
        m_CurRecord = typed.record;
    if (!filled)
        return;
    // Types in kElementVerified are verified; every other type has its element text rebuilt into
    // fields here.
    if (kElementVerified.contains(typed.record.invoiceType))
        Verify(typed.record, orderNo, elementText, typed.custom);
    else
        Rebuild(typed.record, elementText, typed.custom);
}

// Reads the typed values into typed.record; false when a required field is empty (shown).
bool CDlgBillInputModify::ReadTyped(TypedInvoice& typed, QString& orderNo, QString& elementText)
{
    InvoiceRecord& record = typed.record;
    const EditedInvoiceTexts& edited = typed.edited;
    record.costType = typed.costType;
    // amountTax and billingDate are taken from the edits for every type, even when no type setting
    // matches the name.
    for (const auto& [key, text] : edited.fields) {
        if (key == QLatin1String("amountTax"))
            record.amountTax = text;
        else if (key == QLatin1String("billingDate"))
            record.billingDate = text;
    }
    const auto read = [&edited](const char* key, QString& into) {
        if (const auto text = EditText(edited, QString::fromLatin1(key)))
            into = *text;
    };
    // The record's type is set only when a setting matches the chosen name. When none matches, the
    // record keeps its old type and true is returned.
    for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
        if (type.InvoiceTypeName != typed.typeName)
            continue;
        if (!RequiredFieldsFilled(type, edited)) {
            ShowError(this, kRequired);
            return false;
        }
        const int code = type.InvoiceTypeIndex;
        const bool direct = kDirectlyRead.contains(code), extended = kExtendedRead.contains(code);
        if (direct || extended) {
            record.invoiceType = code;
            read("invoiceCode", record.invoiceCode);
            read("invoiceNumber", record.invoiceNumber);
            read("billingDate", record.billingDate);
            // Blanks are removed from the date, so a date made only of blanks is refused as
            // missing.
            record.billingDate = Unblanked(record.billingDate);
            if (record.billingDate.isEmpty()) {
                ShowError(this, kRequired);
                return false;
            }
            // The amount goes to totalAmount for direct types and to amountTax for extended ones.
            read(direct ? "totalAmount" : "amountTax", direct ? record.totalAmount : record.amountTax);
            read("checkCode", record.checkCode);
            if (extended) {
                read("salesTaxNo", record.salesTaxNo);
                read("orderNo", orderNo);
            }
        }
        // A direct type leaves elementText empty and the loop goes on, so a later setting with the
        // same name is read too. Any other matching type builds the element text and ends the
        // loop.
        if (direct)
            continue;
        record.invoiceType = code;
        elementText = BuildModifyElementText(type, code, record, edited);
        break;
    }
    return true;
}

void CDlgBillInputModify::Verify(const InvoiceRecord& record, const QString& orderNo,
                                 const QString& elementText, const QMap<QString, QString>& custom)
{
    const int state = record.examineState;
    const bool forced = m_bForceEdit;
    // Only examine states 1, 3 and 7, or a forced edit, go to the service; any other state accepts
    // the record as typed.
    if (state != 1 && state != 3 && state != 7 && !forced) {
        m_ResultRecord = record;
    } else {
        // The force flag is cleared before the request, and restored at the end if the result is
        // not stored.
        m_bForceEdit = false;
        if (m_nOpenMode == 1) {
            const std::optional<Verified> verified =
                WaitOffUi(this, [record, elements = ElementsOf(record, m_bLocalStore, orderNo, elementText),
                                 uid = g_CurUser.uid] { return SendVerification(record, elements, uid); });
            if (!verified)
                return;
            m_ResultRecord = verified->result;
            // A session ended by the answer saves nothing.
            if (ShowPendingForcedLogout(this))
                return;
            // Once the service has answered, the record is no longer editable, even when the
            // answer is an error.
            if (m_CurRecord.id == record.id)
                m_bEditable = false;
            if (verified->code != 0) {
                ShowError(this, verified->message.isEmpty()
                                    ? QStringLiteral("网络异常，数据上传失败，请重新上传")
                                    : verified->message);
                return;
            }
        }
    }
    m_ResultRecord.momeInfo = custom;
    const QPointer<CDlgBillInputModify> alive(this);
    // Not stored: the next press verifies the typed values again, as this one did.
    if (!AcceptResult() && alive)
        m_bForceEdit = forced;
}

bool CDlgBillInputModify::AcceptResult()
{
    // With no store callback the dialog accepts at once. With one, OK follows only if the callback
    // stored the result and the dialog survived the call.
    if (m_fnStoreResult) {
        const QPointer<CDlgBillInputModify> alive(this);
        const bool stored = m_fnStoreResult(this, m_ResultRecord, m_CurRecord);
        if (!alive || !stored)
            return false;
    }
    accept();
    return true;
}

InvoiceElementInfo CDlgBillInputModify::ElementsOf(const InvoiceRecord& record, bool local,
                                                   const QString& orderNo, const QString& elementText)
{
    const int type = record.invoiceType;
    InvoiceElementInfo elements;
    elements.invoiceCode = record.invoiceCode;
    elements.invoiceNumber = record.invoiceNumber;
    elements.billingDate = record.billingDate;
    // For example, type 9 sends amountTax as the amount, and type 1 sends totalAmount.
    elements.amount = kAmountWithTax.contains(type) ? record.amountTax : record.totalAmount;
    elements.checkCode = record.checkCode;
    elements.salesTaxNo = record.salesTaxNo;
    elements.invoiceType = type;
    // The voucher is kept beside the image: only a record of the local store has its image here.
    // A cloud record's image path is the service's name for it, so its voucher goes to today's
    // library folder, never into the working folder or wherever that name points.
    if (local)
        elements.imgPath = record.imgPath;
    elements.orderNo = orderNo;
    elements.val = elementText;
    return elements;
}

// The verification with its voucher, then the duplicate check in the store, off the window's
// thread: record is the invoice saved, and its stored row is not counted as a duplicate.
CDlgBillInputModify::Verified CDlgBillInputModify::SendVerification(const InvoiceRecord& record,
                                                                    const InvoiceElementInfo& elements,
                                                                    int uid)
{
    const int type = record.invoiceType;
    Verified verified;
    InvoiceRecord fresh;
    verified.code =
        CHttpsCommon::AddInvoiceElementPur_Pro(record.collectionType, fresh, type == 21, uid,
                                               verified.message, type == 36, type == 38 ? 38 : 0, elements);
    // The answer fills a fresh record, which then takes the saved record's id and vid.
    fresh.id = record.id;
    fresh.vid = record.vid;
    verified.result = fresh;
    // After a forced logout the answer is returned as it is, with no amounts kept and no duplicate
    // check.
    if (g_bForcedLogout.load())
        return verified;
    InvoiceRecord& result = verified.result;
    KeepRecordAmounts(result, record);
    QString hit;
    DatabaseManage_sqlite store; // this thread's own connection
    // A duplicate hit marks the first result named 重复录入检测 as failed with the hit text and sets
    // examine state 7. Without such a result, nothing changes.
    if (store.CheckRepeatEntry(result, QString(), LastFieldValue(result.fields, "invoiceCode"),
                               LastFieldValue(result.fields, "invoiceNumber"), true, &record, hit) >= 1)
        for (InvoiceCheckResult& check : result.linkInfo)
            if (check.name == kDuplicateCheck) {
                check.code = InvoiceCheckResult::Failed;
                check.msg = hit;
                result.examineState = 7;
                break;
            }
    return verified;
}

// Types the cloud does not verify: the typed values become the record's fields.
void CDlgBillInputModify::Rebuild(InvoiceRecord record, const QString& elementText,
                                  const QMap<QString, QString>& custom)
{
    Json::Value parsed;
    // Fields are rebuilt only in open mode 1 and only when the element text parses to a JSON
    // object; otherwise the record is accepted as typed.
    if (m_nOpenMode == 1 && JsonParseString(elementText.toStdString(), parsed) && parsed.isObject()) {
        record.fields.clear();
        for (const InvoiceTypeFields& type : g_SystemSetting.vecInvoiceType) {
            if (type.InvoiceTypeIndex != record.invoiceType)
                continue;
            for (const InvoiceFieldItem& definition : type.vecFields) {
                // Each field of the matching type copies its definition and takes its value from
                // the JSON. The amountTax value is also copied into totalAmount.
                InvoiceFieldItem item = definition;
                item.value = MemberValue(parsed, definition);
                if (item.CloudName == QLatin1String("amountTax"))
                    record.totalAmount = item.value;
                record.fields.append(item);
            }
            break;
        }
        if (m_CurRecord.id == record.id)
            m_CurRecord = record;
    }
    m_ResultRecord = record;
    m_ResultRecord.momeInfo = custom;
    AcceptResult();
}

void CDlgBillInputModify::OnBnClickedIgnoreWarning()
{
    RunSave([this] {
        // Every result named 套打发票检测 is marked ignored and renamed with [已忽略], and it sets examine
        // state 2. A record without such a result is accepted unchanged.
        m_ResultRecord = m_CurRecord;
        for (InvoiceCheckResult& result : m_ResultRecord.linkInfo)
            if (result.name == kPrintCheck) {
                result.code = InvoiceCheckResult::IgnoredWarning;
                result.name = kPrintCheck + QStringLiteral("[已忽略]");
                result.msg = QStringLiteral("已忽略");
                m_ResultRecord.examineState = 2;
            }
        AcceptResult();
    });
}

QRect CDlgBillInputModify::CheckArea(int& h) const
{
    const QRect box = m_grpResults->geometry();
    const int textHeight = QFontMetrics(font()).height();
    // The area sits 25 px in from the group's left edge and below its title (font height plus 5),
    // and 5 px in on the other sides. h is a seventh of its height, so 140 px gives rows of 20.
    const QRect area(QPoint(box.left() + 25, box.top() + textHeight + 5),
                     QPoint(box.right() - 5, box.bottom() - 5));
    h = area.height() / 7;
    return area;
}

void CDlgBillInputModify::ShowCheckResults(QList<InvoiceCheckResult> results)
{
    // The old tags are deleted first, so each call shows only the given results.
    qDeleteAll(m_vecCheckTags);
    m_vecCheckTags.clear();
    int h = 0;
    const QRect area = CheckArea(h);
    QFont tagFont(QStringLiteral("黑体"));
    // Tag text is half the row height, at least 1 px, and p (four fifths of h) pads each side of
    // the text.
    tagFont.setPixelSize(std::max(1, static_cast<int>(h * 0.5)));
    const QFontMetrics metrics(tagFont);
    const int p = static_cast<int>(h * 4.0 / 5.0);
    int x = area.left(), r = 0;
    for (int i = 0; i < results.size(); ++i) {
        const InvoiceCheckResult& result = results[i];
        // Only codes 1, 2, 3, 5 and 6 get a tag, with image kinds 0, 1, 2, 0 and 3. Skipped codes
        // still use up their index in the tag id kFirstTagId + i.
        static const QMap<int, int> kKinds{{1, 0}, {2, 1}, {3, 2}, {5, 0}, {6, 3}};
        if (!kKinds.contains(result.code))
            continue;
        const int w = metrics.horizontalAdvance(result.name) + 2 * p;
        // A tag that does not fit in the rest of the row starts a new row h lower; with h at 20
        // the second row begins 20 px below the area's top.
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
    // The first failed result gives the reason and hides the ignore button. Otherwise the last
    // result with code 6 gives it and asks for ignore, which shows only in open mode 1.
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
        // Without the ignore button the reason takes the full width of the bottom row.
        m_lblReason->setGeometry(area.left(), area.bottom() - h, area.width(), h);
        return;
    }
    // The ignore button is 0.8 h high and 0.8 h × 80 / 35 wide; h at 20 gives 16 px by about 36.6
    // px. The reason starts 5 px to its right.
    const double w = 0.8 * h * 80 / 35;
    const int before = m_btnIgnore->width();
    m_btnIgnore->setGeometry(area.left(), static_cast<int>(area.bottom() - 0.9 * h), static_cast<int>(w),
                             static_cast<int>(0.8 * h));
    m_lblReason->setGeometry(static_cast<int>(area.left() + w + 5), area.bottom() - h,
                             area.width() - before - 5, h);
}
