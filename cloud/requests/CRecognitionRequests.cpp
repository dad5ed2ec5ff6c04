#include "cloud/requests/CRecognitionRequests.h"

#include "cloud/CHttpsCommon.h"
#include "cloud/CloudSession.h"
#include "cloud/CloudUrl.h"
#include "cloud/FileUpload.h"
#include "cloud/InvoiceAnswerReader.h"
#include "cloud/ScratchFile.h"
#include "cloud/VoucherFiles.h"
#include "core/Conversions.h"
#include "core/Folders.h"
#include "core/JsonAccess.h"
#include "core/LogRedaction.h"
#include "core/ServerClock.h"
#include "core/config/SystemSettingInfo.h"
#include "core/image/CRawImage.h"
#include "core/image/ImageProcessors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kNoFieldsType = 1001;
constexpr int kServerTimeMs = 12;  // yyyyMMddhhmmss + milliseconds
constexpr int kServerDateTime = 8; // yyyy-MM-dd hh:mm:ss

void Log(const QString& text)
{
    WriteLog(GetLogFilePath(), text);
}

void Trace(const QString& text)
{
    if (IsCloudTraceOn())
        Log(RedactSecrets(text));
}

bool HasExtension(const QString& path, const char* ext)
{
    return path.right(3).compare(QLatin1String(ext), Qt::CaseInsensitive) == 0;
}

struct Region {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// "[l,t,r,b]": the enclosing characters dropped, the first three pieces before a "," are left,
// top and right, the rest is bottom.
Region ParseRegion(const QString& text)
{
    QString rest = text.mid(1, text.size() - 2);
    Region r;
    int* const leading[] = {&r.left, &r.top, &r.right};
    int index = 0;
    for (qsizetype comma = rest.indexOf(u','); comma > 0; comma = rest.indexOf(u',')) {
        if (index < 3)
            *leading[index] = rest.left(comma).trimmed().toInt();
        ++index;
        rest = rest.mid(comma + 1);
    }
    r.bottom = rest.trimmed().toInt();
    return r;
}

// A new, empty file in the day's folder of the image library, reserved for this cut-out alone.
QString NewCutOutPath()
{
    return CreateNewFile(TodaysImageFolder().path(), FormatServerTime(kServerTimeMs), QStringLiteral(".jpg"));
}

// Cuts the element's region out of the image into a JPEG of its own; false (record untouched)
// when the image cannot be read, cut or written.
bool CutOutInvoice(const QString& filePath, const QString& regionText, InvoiceRecord& record)
{
    const Region r = ParseRegion(regionText);
    CRawImage image;
    if (image.Load(filePath) != 0 || CropDib(&image, nullptr, r.left, r.top, r.right, r.bottom) != 1)
        return false;
    const QString target = NewCutOutPath();
    if (target.isEmpty())
        return false;
    if (image.Save(target, 0) != 1) {
        QFile::remove(target);
        return false;
    }
    record.origFileName = QFileInfo(target).fileName();
    record.imgPath = target;
    return true;
}

struct Upload {
    QString filePath;
    int count = 0;
    bool isPdf = false;
    bool isOfd = false;
};

InvoiceRecord ReadElement(const Json::Value& e, const Upload& upload, int index)
{
    InvoiceRecord record;
    ReadInvoiceAnswerMembers(e, record);
    record.angle = 0;
    record.createTime = FormatServerTime(kServerDateTime);

    // A name not in the service's form is not kept: it could name a file here.
    const QString serviceVoucher = KeptServiceVoucher(record.voucherPath, upload.filePath);
    record.voucherPath = serviceVoucher;
    record.imgPath = upload.filePath;
    QString voucherTarget = VoucherPathBeside(upload.filePath);
    if (upload.count > 1 && !upload.isPdf) {
        // Every invoice cut out of one image gets its own voucher beside its own image.
        if (CutOutInvoice(upload.filePath, JsonGetCString(e, "region"), record))
            voucherTarget = VoucherPathBeside(record.imgPath);
        else
            voucherTarget = PathWithoutExtension(upload.filePath) + u'_' + QString::number(index + 1) +
                            QStringLiteral("_凭证.pdf");
    }
    if (const QString local = StoreServiceVoucher(serviceVoucher, voucherTarget, VoucherRoute::Answer);
        !local.isEmpty())
        record.voucherPath = local;

    if (upload.isOfd) {
        const QString png = PathWithoutExtension(upload.filePath) + QStringLiteral(".png");
        CHttpsCommon::DownloadImg(png, JsonGetCString(e, "ofdImgPath"), false);
        record.imgPath = png;
    }

    record.depId = JsonGetInt(e, "depId");
    record.commodityName = JsonGetCString(e, "commodityName");
    AppendCheckResults(JsonGetCString(e, "linkInfo"), CheckSet::All, record.linkInfo);
    record.invoiceInfo = JsonGetCString(e, "invoiceInfo");
    FillFieldsFromInvoiceInfo(record.invoiceInfo, kNoFieldsType, record);
    KeepAnswerMembersInFields(record.invoiceInfo, record);
    return record;
}

// Uploads the private copy and returns the decoded answer text (empty when nothing came back).
// Uploads filePath as it is, its part named as the scratch copy the service has always received.
QString UploadFile(const QString& partName, int uid, const QString& filePath, const QString& origFileName,
                   int collectionType)
{
    const UploadFields fields = {
        {"collectionType", EncodeWireValue(collectionType).toStdString()},
        {"file", EncodeWireValue(filePath).toStdString()},
        {"uid", EncodeWireValue(uid).toStdString()},
        {"origFileName", EncodeWireValue(origFileName).toStdString()},
        {"createVoucher", EncodeWireValue(QStringLiteral("1")).toStdString()},
    };
    std::string answer;
    const int posted = PostFileParts(CloudUrl(QStringLiteral("/major/invoicePur")).toStdString(), filePath,
                                     partName, CHttpsCommonBase::UploadTokenHeader(), fields,
                                     [&answer](const char* data, size_t size) {
                                         try {
                                             answer.append(data, size);
                                             return true;
                                         } catch (const std::bad_alloc&) {
                                             return false;
                                         }
                                     });
    const int received = posted <= 0 ? posted : static_cast<int>(answer.size());
    Trace(QStringLiteral("AddInvoiceImagePur_Pro Http_file_upload返回值：%1").arg(received));
    if (received <= 0)
        return {};
    return DecodeWireValue(answer);
}

} // namespace

int CRecognitionRequests::AddInvoiceImagePur_Pro(QString& message, int uid, const QString& filePath,
                                                 const QString& origFileName, int collectionType,
                                                 QList<InvoiceRecord>& records)
{
    Log(QStringLiteral("Enter AddInvoiceImagePur_Pro \r\n"));
    const QString leave = QStringLiteral("Leave AddInvoiceImagePur_Pro  \r\n");

    // The file goes out as it is: no scratch copy of it is written and read back.
    if (QFile file(filePath); !file.open(QIODevice::ReadOnly)) {
        Log(leave);
        return -1;
    }
    const QString partName = FormatServerTime(kServerTimeMs) + FileExtension(filePath);
    const QString text = UploadFile(partName, uid, filePath, origFileName, collectionType);
    Trace(QStringLiteral("AddInvoiceImagePur_Pro 返回的json数据：") + text);
    if (text.isEmpty())
        return -1;

    Json::Value root;
    if (!JsonParseString(text.toStdString(), root)) {
        Log(leave);
        return -1;
    }
    if (!JsonHasMember(root, "code") || !JsonHasMember(root, "msg"))
        return -1;
    const int code = JsonGetInt(root, "code");
    const std::string msg = JsonGetStdString(root, "msg");
    if (code != 0 || !IsSuccessMsg(msg)) {
        message = QString::fromStdString(msg);
        Log(leave);
        // Code 0 without "成功" filled nothing: it must not read as a success.
        return code != 0 ? code : -1;
    }

    const Json::Value data = JsonGetValue(root, "data");
    if (data.isArray()) {
        Upload upload;
        upload.filePath = filePath;
        upload.count = static_cast<int>(data.size());
        upload.isPdf = HasExtension(filePath, "pdf");
        upload.isOfd = HasExtension(filePath, "ofd");
        // A PDF's pages are one document: only its first invoice is taken.
        const int used = upload.count > 1 && upload.isPdf ? 1 : upload.count;
        for (int i = 0; i < used; ++i)
            records.append(ReadElement(data[i], upload, i));
    }
    Log(leave);
    return 0;
}
