/*
 * Builds and sends the data push of one invoice record. BuildRecordJson turns the record's fields
 * into a JSON object, and BuildPushJson wraps that object together with the record's own columns,
 * the current user and the Base64 image into the push body. SendInvoicePush posts the body through
 * CDataPushRequests and writes "<code>&&&text" into the record's upload state. PushInvoiceRecord
 * and PushStoredRow first let PushAnswerWrite put any kept answer of an earlier push into the row;
 * while the store still refuses that answer, it becomes the record's state and nothing is sent.
 * Settings are read from SystemSettingSnapshot at each call.
 */
#include "capture/InvoicePush.h"

#include "capture/ImageLibrary.h"
#include "capture/PushAnswerWrite.h"
#include "capture/RecognitionRecords.h"
#include "cloud/CurlTransfer.h"
#include "cloud/InvoiceFlatten.h"
#include "cloud/ScratchFile.h"
#include "cloud/UserInfo.h"
#include "cloud/requests/CDataPushRequests.h"
#include "core/CodeTables.h"
#include "core/Conversions.h"
#include "core/JsonEscape.h"
#include "core/config/SystemSettingInfo.h"
#include "platform/pdf/PdfEngine.h"
#include "store/DatabaseManage_sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <opencv2/imgcodecs.hpp>
#include <set>

namespace {

// The field whose value holds flattened goods lines; BuildRecordJson sends it as a raw JSON array
// instead of a quoted string.
const QString kGoodsKey = QStringLiteral("invoiceLists");

QString WithoutCarriageReturns(QString text)
{
    // Pairs go before lone CRs, so "a\r\nb\rc\nd" becomes "abc\nd": a CR LF loses both characters,
    // while a lone LF stays.
    text.remove(QStringLiteral("\r\n"));
    text.remove(u'\r');
    return text;
}

QString Member(const QString& key, const QString& value)
{
    return JsonQuote(key) + u':' + JsonQuote(value);
}

QString NumberMember(const QString& key, qint64 value)
{
    return JsonQuote(key) + u':' + QString::number(value);
}

// The json text is inserted unquoted, so the caller must pass a complete JSON value.
QString RawMember(const QString& key, const QString& json)
{
    return JsonQuote(key) + u':' + json;
}

QString CodeAndText(const char* codeKey, qint64 code, const QString& text, bool textFirst)
{
    const QString number = NumberMember(QString::fromLatin1(codeKey), code);
    const QString description = Member(QStringLiteral("description"), text);
    // textFirst only decides the member order: true puts description before the code member, false
    // puts the code first.
    return u'{' + (textFirst ? description + u',' + number : number + u',' + description) + u'}';
}

QString GoodsArray(const InvoiceFieldItem& field)
{
    QList<QList<InvoiceFieldDetail>> lines;
    // Each cell's own key, the text before its first colon, becomes the JSON key, so cells
    // "name:Pen" and "qty:2" give one object with keys name and qty; an empty field gives "[]".
    ParseFlatFields(field, lines);
    QStringList objects;
    for (const QList<InvoiceFieldDetail>& line : lines) {
        QStringList cells;
        for (const InvoiceFieldDetail& cell : line)
            cells.append(Member(cell.CloudName, WithoutCarriageReturns(cell.value)));
        objects.append(u'{' + cells.join(u',') + u'}');
    }
    return u'[' + objects.join(u',') + u']';
}

// The whole number at the start of an attachment id list, 0 when there is none.
qint64 LeadingNumber(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end].isDigit())
        ++end;
    // For example, "12,15" gives 12, and text that starts with no digit gives an empty left part,
    // which converts to 0.
    return text.left(end).toLongLong();
}

QString InvoiceTypeDescription(int type)
{
    // The first listed type with this index gives the name; a type missing from the settings is
    // sent with an empty description.
    for (const InvoiceTypeFields& listed : SystemSettingSnapshot()->vecInvoiceType)
        if (listed.InvoiceTypeIndex == type)
            return listed.InvoiceTypeName;
    return {};
}

// The picture a PDF travels as; scratch names a file of the push's own, deleted after reading.
struct PushPicture {
    QString path;
    bool scratch = false;
};

// A PDF travels as the JPEG of its first page, fitted like an imported page into a file of its
// own: the stored JPEG beside the PDF is never rewritten, or every push would degrade it.
PushPicture PdfPageJpeg(const QString& pdfPath, PdfEngine* pdf)
{
    // The stored JPEG shares the PDF's path with the extension swapped, so a/b.pdf looks for
    // a/b.jpg.
    QString jpeg = PathWithoutExtension(pdfPath) + QStringLiteral(".jpg");
    QString rendered;
    if (!QFileInfo::exists(jpeg)) {
        rendered = CreateScratchFile(QStringLiteral("push"), QStringLiteral(".jpg"));
        // Page 0 is rendered, and only a return of 1 counts as success; on any failure the scratch
        // file is removed and the empty picture makes GetImageFileBase64 return empty.
        if (rendered.isEmpty() || !pdf || pdf->SavePdfPageAsJpeg(pdfPath, rendered, 0) != 1) {
            QFile::remove(rendered);
            return {};
        }
        jpeg = rendered;
    }
    QString fitted;
    int status = 0;
    // Only the fitted path decides here; when fitting yields none, the unfitted JPEG goes, marked
    // scratch only if it was rendered here, so the stored JPEG is never deleted.
    ImportFileToImageLibrary(jpeg, fitted, status);
    if (fitted.isEmpty())
        return {jpeg, !rendered.isEmpty()};
    QFile::remove(rendered);
    return {fitted, true};
}

// "pushState": 1 when the receiving system holds the record, by an answer 0 stored once or by the
// upload state now (a kept answer), even where a failed push was written over that answer since.
int PushStateOf(const InvoiceRecord& record)
{
    // A success code 0 and ChangedSincePushState both start with "0", so either gives pushState 1;
    // NotPushedState starts with "2" and gives 0 unless pushedBefore is set.
    return record.pushedBefore || record.uploadState.startsWith(u'0') ? 1 : 0;
}

// A kept answer the store still refuses stands for a push that sends nothing.
int KeptAnswerStands(InvoiceRecord& record, const QString& kept)
{
    record.uploadState = kept;
    CurlTransfer::ForgetLastTransfer();
    // The code is the text before the first "&&&", so a kept "0&&&..." returns 0, the same as a
    // successful push.
    return kept.section(QStringLiteral("&&&"), 0, 0).toInt();
}

} // namespace

QString NotPushedState()
{
    // This and ChangedSincePushState share the text after "&&&"; only the leading code differs,
    // and that code is what PushStateOf reads.
    return QStringLiteral("2&&&未上传");
}

QString ChangedSincePushState()
{
    return QStringLiteral("0&&&未上传");
}

void MarkUnpushedWithoutAmount(InvoiceRecord& record)
{
    // VAT invoices always carry an amount; for the others an empty one means "not pushed yet".
    static const std::set<int> vatTypes = {1, 2, 4, 8, 10, 14};
    // For example, a type outside the set with an empty amountTax gets NotPushedState and
    // pushedBefore false, so PushStateOf sends it with pushState 0.
    if (!vatTypes.count(record.invoiceType) && record.amountTax.isEmpty()) {
        record.uploadState = NotPushedState();
        record.pushedBefore = false;
    }
}

bool IsDataPushOn()
{
    // Only SelectState 1 counts as on; any other value leaves push off.
    return SystemSettingSnapshot()->upLoadSetting.SelectState == 1;
}

int ParseFlatFields(InvoiceFieldItem field, QList<QList<InvoiceFieldDetail>>& lines)
{
    lines.clear();
    if (field.value.isEmpty())
        return 0;
    const QString rowSep = QString::fromLatin1(kFlatRowSep);
    // Appending one row separator lets every line, the last included, end at a separator, so the
    // loop needs no tail case.
    const QString text = field.value + rowSep;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(rowSep); end >= 0; end = text.indexOf(rowSep, start)) {
        const QStringList cells = text.mid(start, end - start).split(QString::fromLatin1(kFlatCellSep));
        // Each line starts as a copy of the definitions, so definitions beyond a short line's
        // cells keep their own CloudName and value.
        QList<InvoiceFieldDetail> line = field.details;
        for (qsizetype i = 0; i < std::min(cells.size(), line.size()); ++i) {
            const qsizetype colon = cells[i].indexOf(u':');
            // Only the first colon splits a cell: "time:10:30" gives key time and value "10:30",
            // and a cell with no colon gets an empty key and its whole text as value.
            line[i].CloudName = colon < 0 ? QString() : cells[i].left(colon);
            line[i].value = colon < 0 ? cells[i] : cells[i].mid(colon + 1);
        }
        lines.append(line);
        start = end + rowSep.size();
    }
    return static_cast<int>(lines.size());
}

QString BuildRecordJson(InvoiceRecord record)
{
    QStringList members;
    for (const InvoiceFieldItem& field : record.fields)
        members.append(field.CloudName == kGoodsKey
                           ? RawMember(field.CloudName, GoodsArray(field))
                           : Member(field.CloudName, WithoutCarriageReturns(field.value)));
    return u'{' + members.join(u',') + u'}';
}

QString BuildPushJson(QString recordJson, QString imageText, QString checkText, InvoiceRecord record)
{
    const QString empty;
    QStringList info;
    // The annexType code is the leading number of annexid, so "12,15" sends 12; pushState comes
    // from the upload state, and mobile and depId come from the current user.
    info << Member("pushFlag", empty) << NumberMember("pushState", PushStateOf(record))
         << Member("annexid", record.annexid) << Member("cause", empty)
         << Member("inputTime", record.createTime)
         << RawMember("reimbursementState", QStringLiteral(R"({"val":0,"description":""})"))
         << Member("origFileName", record.origFileName) << NumberMember("vid", record.vid)
         << Member("rejectInfo", empty)
         << RawMember("annexType",
                      CodeAndText("value", LeadingNumber(record.annexid), record.annexTypeDesc, true))
         << Member("costType", empty) << Member("voucherPath", empty)
         << Member("trueAmount", record.amountTax) << Member("invoiceNumber", record.invoiceNumber)
         << RawMember("invoiceType", CodeAndText("value", record.invoiceType,
                                                 InvoiceTypeDescription(record.invoiceType), true))
         << NumberMember("angle", record.angle)
         << RawMember("examineState", CodeAndText("value", record.examineState,
                                                  GetExamineStateText(record.examineState), false))
         << RawMember("val", recordJson.isEmpty() ? QStringLiteral("{}") : recordJson)
         << QStringLiteral("\"linkInfo\":\"") + checkText + u'"' << Member("allopatry", empty)
         << Member("invoiceCode", record.invoiceCode) << Member("checkCode", record.checkCode)
         << RawMember("collectionType", CodeAndText("value", record.collectionType,
                                                    GetInputTypeName(record.collectionType), false))
         << Member("totalAmount", record.totalAmount) << Member("billingDate", record.billingDate)
         << Member("inputer", record.inputer) << Member("mobile", g_CurUser.mobile)
         << Member("imgPath", record.imgPath) << NumberMember("depId", g_CurUser.depId)
         << NumberMember("reimbId", 0) << Member("rejectInfoOld", empty)
         << Member("amountTax", record.amountTax);
    // An empty recordJson still yields a valid "val" because "{}" is used in its place.
    QString body = QStringLiteral(R"({"code":0,"msg":"成功","data":{"invoices":[{)") +
                   Member("img", imageText) + QStringLiteral(R"(,"info":{)") + info.join(u',') +
                   QStringLiteral("}}]}}");
    // Blanks are removed across the whole body, including field values, so a value "A B" is sent
    // as "AB".
    body.remove(QStringLiteral("\r\n"));
    body.remove(u'\r');
    body.remove(u' ');
    return body;
}

std::string GetImageFileBase64(QString path, PdfEngine* pdf)
{
    PushPicture picture{path};
    // The extension is compared from the last dot and lower-cased, so "scan.PDF" also renders
    // through PdfPageJpeg.
    if (path.mid(path.lastIndexOf(u'.')).toLower() == QStringLiteral(".pdf"))
        picture = PdfPageJpeg(path, pdf);
    if (picture.path.isEmpty())
        return {};
    // The scratch file is removed right after reading, whether or not the image decoded.
    const cv::Mat image = cv::imread(QFile::encodeName(picture.path).toStdString(), cv::IMREAD_COLOR);
    if (picture.scratch)
        QFile::remove(picture.path);
    if (image.empty())
        return {};
    std::vector<uchar> bytes; // one buffer per call: several workers encode at once
    // Re-encoding sends JPEG bytes whatever format the file was read from.
    if (!cv::imencode(".jpg", image, bytes) || bytes.empty())
        return {};
    return Base64Encode(std::string(bytes.begin(), bytes.end()));
}

int PushInvoiceRecord(InvoiceRecord& record, const QString& recordJson, PdfEngine* pdf)
{
    // An earlier push of the row whose answer the store would not take: that answer goes into the
    // row first, and this push goes as the row then stands. While the store still refuses it,
    // nothing is sent a second time and that answer stands for this push.
    bool keptWritten = false;
    if (const std::optional<QString> kept = PushAnswerWrite::WriteKeptBeforePush(record.id, keptWritten)) {
        // keptWritten false means the store still refused the answer; true means the row now holds
        // it, and this record takes that state before it is sent.
        if (!keptWritten)
            return KeptAnswerStands(record, *kept);
        record.uploadState = *kept;
        // This runs after the kept state is applied, so a record of a non-VAT type without an
        // amount still goes as not pushed.
        MarkUnpushedWithoutAmount(record);
    }
    return SendInvoicePush(record, recordJson, pdf);
}

std::optional<int> PushStoredRow(DatabaseManage_sqlite& store, int id, InvoiceRecord& record, PdfEngine* pdf)
{
    bool keptWritten = false;
    const std::optional<QString> kept = PushAnswerWrite::WriteKeptBeforePush(id, keptWritten);
    // Read after the kept answer went in, here or on another thread a moment ago.
    if (store.GetInvoiceById(id, record) != 0)
        return std::nullopt;
    if (kept && !keptWritten)
        return KeptAnswerStands(record, *kept);
    // The row was read fresh from the store, so the amount rule applies whether or not a kept
    // answer was written.
    MarkUnpushedWithoutAmount(record);
    return SendInvoicePush(record, BuildRecordJson(record), pdf);
}

int SendInvoicePush(InvoiceRecord& record, const QString& recordJson, PdfEngine* pdf)
{
    const UpLoadSettingInfo settings = SystemSettingSnapshot()->upLoadSetting;
    const QFileInfo image(record.imgPath);
    // The image goes only when HasImg is "1", imgPath is an existing file and the record was not
    // collected from Excel; the fourth PushData argument reports whether it was included.
    const bool withImage =
        settings.HasImg == QStringLiteral("1") && image.isFile() && record.collectionType != kInputExcel;
    const QString imageText =
        withImage ? QString::fromLatin1(GetImageFileBase64(record.imgPath, pdf)) : QString();
    const QString body = BuildPushJson(recordJson, imageText, BuildCheckResultJson(record), record);
    QString message;
    const int code =
        CDataPushRequests::PushData(settings.Url, body, QStringLiteral("1"),
                                    withImage ? QStringLiteral("1") : QStringLiteral("0"), message);
    // Code 0 gives "0&&&成功" and any other code n gives "n&&&失败", so PushStateOf treats only a
    // success as held.
    record.uploadState =
        QStringLiteral("%1&&&%2").arg(code).arg(code == 0 ? QStringLiteral("成功") : QStringLiteral("失败"));
    return code;
}

int PushInvoiceRecord(InvoiceRecord& record, PdfEngine* pdf)
{
    // The record JSON is built before any kept answer is applied; a kept answer changes only the
    // upload state, and "val" carries only the fields.
    return PushInvoiceRecord(record, BuildRecordJson(record), pdf);
}
