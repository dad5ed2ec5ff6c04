/*
 * Reads and writes the field-definition XML files. The column readers share ReadColumns, which
 * checks each Field's bShow and strVisible and reports the outdated version, so that the caller
 * takes the server's columns. The standard list drops two captions and ends each group with the
 * image-path column. Invoice and attachment types share ReadTypes and WriteTypes, which walk the
 * InvoiceInfo, Field and FieldDetail levels with matched IntoElem/OutOfElem pairs. The writers
 * rebuild the whole document under a BasicInfo root and save it through SaveConfigXml.
 */
#include "core/config/FieldDefinitionFiles.h"

#include "core/Folders.h"
#include "core/config/ConfigXml.h"
#include "core/config/DecimalText.h"
#include "core/config/SystemSettingInfo.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

const QString kTitleFile = QStringLiteral("TitleField.xml");
const QString kCustomTitleFile = QStringLiteral("CustomTitleField.xml");
const QString kInvoiceFile = QStringLiteral("InvoiceField.xml");
const QString kAnnexFile = QStringLiteral("InvoiceAnnexField.xml");
const QString kImagePathCN = QStringLiteral("图片存储路径");

QString UserFile(const QString& name)
{
    // Column files and the saved type files live under GetAppDataDir; ReadTypes instead loads from
    // GetConfigFilePath.
    return GetAppDataDir() + u'/' + name;
}

QString Attrib(CXmlDocument& xml, const char* name)
{
    return xml.GetChildAttrib(QString::fromLatin1(name));
}

int IntAttrib(CXmlDocument& xml, const char* name)
{
    // An attribute without leading digits reads as 0.
    return DecimalValue(Attrib(xml, name));
}

bool OnlyZerosAndOnes(const QString& text)
{
    for (QChar c : text)
        if (c != u'0' && c != u'1')
            return false;
    // Empty text passes; ReadColumns replaces an empty strVisible before testing it.
    return true;
}

TitleFieldInfo ReadTitleField(CXmlDocument& xml)
{
    TitleFieldInfo f;
    f.FieldNameCN = Attrib(xml, "FieldNameCN");
    f.FieldNameEN = Attrib(xml, "FieldNameEN");
    f.CategoryID = IntAttrib(xml, "CategoryID");
    f.CategoryCN = Attrib(xml, "CategoryCN");
    f.bShow = IntAttrib(xml, "bShow");
    f.bVisible = IntAttrib(xml, "bVisible");
    f.strVisible = Attrib(xml, "strVisible");
    f.OrderIndex = Attrib(xml, "OrderIndex");
    return f;
}

// The caption is passed separately so that a writer can store one other than f.FieldNameCN:
// createTime is saved as 录入日期.
void AddTitleField(CXmlDocument& xml, const TitleFieldInfo& f, const QString& captionCN)
{
    xml.AddElem(QStringLiteral("Field"));
    xml.SetAttrib(QStringLiteral("FieldNameCN"), captionCN);
    xml.SetAttrib(QStringLiteral("FieldNameEN"), f.FieldNameEN);
    xml.SetAttrib(QStringLiteral("CategoryID"), f.CategoryID);
    xml.SetAttrib(QStringLiteral("CategoryCN"), f.CategoryCN);
    xml.SetAttrib(QStringLiteral("bShow"), f.bShow);
    xml.SetAttrib(QStringLiteral("bVisible"), f.bVisible);
    xml.SetAttrib(QStringLiteral("strVisible"), f.strVisible);
    xml.SetAttrib(QStringLiteral("OrderIndex"), f.OrderIndex);
}

struct ColumnRules {
    bool standard; // the standard columns: names dropped, image-path column added
    int maxShow;
    int minShow;
};

// Reads the AllFieldInfo groups of a column file; false when an invalid entry stopped it.
bool ReadColumns(CXmlDocument& xml, QString& version, QList<TitleFieldInfo>& fields, const ColumnRules& rules)
{
    // Only the standard list leaves these captions out; the custom list keeps them.
    static const QSet<QString> dropped{QStringLiteral("归属公司"), QStringLiteral("进销项")};
    bool valid = true;
    // When valid is false the outer loop ends too, so a bad Field stops all later AllFieldInfo
    // groups, while the fields read before it stay in the list.
    while (valid && xml.FindChildElem(QStringLiteral("AllFieldInfo"))) {
        xml.IntoElem();
        bool hasImagePath = false;
        while (xml.FindChildElem(QStringLiteral("Field"))) {
            TitleFieldInfo f = ReadTitleField(xml);
            // An empty strVisible is not fatal: it becomes "00000" and only marks the version
            // outdated.
            if (f.strVisible.isEmpty()) {
                version = kOutdatedTitleFieldVersion;
                f.strVisible = QStringLiteral("00000");
            }
            // With the standard rules (0 to 128), a bShow of 200 or a strVisible of "0102" stops
            // the reading, and LoadColumnFile returns kInvalidTitleField.
            if (f.bShow < rules.minShow || f.bShow > rules.maxShow || !OnlyZerosAndOnes(f.strVisible)) {
                version = kOutdatedTitleFieldVersion;
                valid = false;
                break;
            }
            if (rules.standard && f.FieldNameCN == kImagePathCN)
                hasImagePath = true;
            if (!rules.standard || !dropped.contains(f.FieldNameCN))
                fields.append(f);
        }
        // The image-path column is added after each group's own fields, also when the reading
        // stopped early in that group.
        if (rules.standard && !hasImagePath)
            fields.append(ImagePathTitleField());
        xml.OutOfElem();
    }
    return valid;
}

int LoadColumnFile(const QString& file, QString& version, QList<TitleFieldInfo>& fields,
                   const ColumnRules& rules)
{
    version.clear();
    CXmlDocument xml;
    xml.Load(UserFile(file));
    // ReadConfigVersion leaves the position reset, so ReadColumns searches from the start and may
    // overwrite version with kOutdatedTitleFieldVersion.
    version = ReadConfigVersion(xml);
    return ReadColumns(xml, version, fields, rules) ? 0 : kInvalidTitleField;
}

// A Field or FieldDetail at the child position.
template <typename Field> Field ReadField(CXmlDocument& xml)
{
    Field f;
    f.FieldName = Attrib(xml, "FieldName");
    f.CloudName = Attrib(xml, "CloudName");
    f.bEditShow = IntAttrib(xml, "bEditShow");
    f.nImperSort = IntAttrib(xml, "nImperSort");
    return f;
}

void ReadTypes(const QString& file, QString& version, QList<InvoiceTypeFields>& types, bool endWithNumber)
{
    CXmlDocument xml;
    xml.Load(GetConfigFilePath(file));
    version = ReadConfigVersion(xml);
    while (xml.FindChildElem(QStringLiteral("InvoiceInfo"))) {
        InvoiceTypeFields type;
        type.InvoiceTypeName = Attrib(xml, "InvoiceTypeName");
        type.InvoiceTypeIndex = IntAttrib(xml, "InvoiceTypeIndex");
        xml.IntoElem();
        while (xml.FindChildElem(QStringLiteral("Field"))) {
            InvoiceFieldItem item = ReadField<InvoiceFieldItem>(xml);
            // Stepping into the Field makes its FieldDetail children searchable. The matching
            // OutOfElem lets the next search continue with sibling Fields.
            xml.IntoElem();
            while (xml.FindChildElem(QStringLiteral("FieldDetail"))) {
                item.details.append(ReadField<InvoiceFieldDetail>(xml));
            }
            xml.OutOfElem();
            type.vecFields.append(item);
        }
        xml.OutOfElem();
        // Saved lists already end with the number item; adding it again would grow every cycle.
        const bool hasNumber = !type.vecFields.isEmpty() && type.vecFields.last().FieldName == u"序号" &&
                               type.vecFields.last().CloudName == u"No";
        // Only the invoice file asks for the number item; attachment types are kept as read.
        if (endWithNumber && !hasNumber) {
            InvoiceFieldItem number;
            number.FieldName = QStringLiteral("序号");
            number.CloudName = QStringLiteral("No");
            type.vecFields.append(number);
        }
        types.append(type);
    }
}

template <typename Field> void SetFieldAttribs(CXmlDocument& xml, const Field& f)
{
    xml.SetAttrib(QStringLiteral("FieldName"), f.FieldName);
    xml.SetAttrib(QStringLiteral("CloudName"), f.CloudName);
    xml.SetAttrib(QStringLiteral("bEditShow"), f.bEditShow);
    xml.SetAttrib(QStringLiteral("nImperSort"), f.nImperSort);
}

bool WriteTypes(const QString& file, const QString& version, const QList<InvoiceTypeFields>& types)
{
    // The written file keeps each type's trailing 序号 item, which is why ReadTypes checks for it
    // before adding one.
    CXmlDocument xml = NewConfigXml();
    xml.AddElem(QStringLiteral("BasicInfo"));
    xml.IntoElem();
    xml.AddElem(QStringLiteral("ConfigVersion"));
    xml.SetAttrib(QStringLiteral("Version"), version);
    for (const InvoiceTypeFields& type : types) {
        xml.AddElem(QStringLiteral("InvoiceInfo"));
        xml.SetAttrib(QStringLiteral("InvoiceTypeName"), type.InvoiceTypeName);
        xml.SetAttrib(QStringLiteral("InvoiceTypeIndex"), type.InvoiceTypeIndex);
        xml.IntoElem();
        for (const InvoiceFieldItem& item : type.vecFields) {
            xml.AddElem(QStringLiteral("Field"));
            SetFieldAttribs(xml, item);
            xml.IntoElem();
            for (const InvoiceFieldDetail& detail : item.details) {
                xml.AddElem(QStringLiteral("FieldDetail"));
                SetFieldAttribs(xml, detail);
            }
            xml.OutOfElem();
        }
        xml.OutOfElem();
    }
    return SaveConfigXml(xml, UserFile(file));
}

} // namespace

TitleFieldInfo ImagePathTitleField()
{
    TitleFieldInfo f;
    f.FieldNameCN = kImagePathCN;
    f.FieldNameEN = QStringLiteral("ImagePath");
    f.CategoryCN = QStringLiteral("公共");
    // bVisible 31 sets bits 0 to 4, so the column takes part in numbering in lists 1 to 5. The
    // twelve 9s put it at position 999 in each of four slices.
    f.bVisible = 31;
    f.strVisible = QStringLiteral("111111");
    f.OrderIndex = QStringLiteral("999999999999");
    return f;
}

int LoadTitleFieldXml(QString& version, QList<TitleFieldInfo>& fields)
{
    fields.clear();
    // Reading accepts bShow 0 to 128, a wider range than SaveTitleFieldXml's 0 to 100.
    return LoadColumnFile(kTitleFile, version, fields, {true, 128, 0});
}

bool SaveTitleFieldXml(const QString& version, QList<TitleFieldInfo> fields)
{
    for (const TitleFieldInfo& f : fields) {
        if (f.bShow < 0 || f.bShow > 100) {
            WriteLog(GetLogFilePath(),
                     QStringLiteral(" SaveTitleFieldXml: not written, column %1 has bShow %2")
                         .arg(f.FieldNameEN)
                         .arg(f.bShow));
            return false;
        }
    }
    // These columns are not written.
    static const QSet<QString> skipped{QStringLiteral("costType"),   QStringLiteral("reimbursementState"),
                                       QStringLiteral("inputType"),  QStringLiteral("cause"),
                                       QStringLiteral("trueAmount"), QStringLiteral("userName"),
                                       QStringLiteral("operator"),   QStringLiteral("buySale"),
                                       QStringLiteral("orgId")};
    CXmlDocument xml = NewConfigXml();
    xml.AddElem(QStringLiteral("BasicInfo"));
    xml.IntoElem();
    xml.AddElem(QStringLiteral("ConfigVersion"));
    xml.SetAttrib(QStringLiteral("Version"), version);
    xml.AddElem(QStringLiteral("AllFieldInfo"));
    xml.IntoElem();
    bool wroteImagePath = false;
    for (const TitleFieldInfo& f : fields) {
        if (skipped.contains(f.FieldNameEN))
            continue;
        AddTitleField(xml, f, f.FieldNameEN == u"createTime" ? QStringLiteral("录入日期") : f.FieldNameCN);
        // The image-path column is detected by FieldNameEN here, but by FieldNameCN when reading.
        wroteImagePath = wroteImagePath || f.FieldNameEN == u"ImagePath";
    }
    if (!wroteImagePath) {
        const TitleFieldInfo imagePath = ImagePathTitleField();
        AddTitleField(xml, imagePath, imagePath.FieldNameCN);
    }
    return SaveConfigXml(xml, UserFile(kTitleFile));
}

bool IsListBuiltColumn(const QString& fieldNameEN)
{
    static const QSet<QString> keys{"costType",   "reimbursementState", "inputType", "cause",
                                    "trueAmount", "userName",           "operator",  "createTime"};
    return keys.contains(fieldNameEN);
}

int MergeTitleFieldSettings(QList<TitleFieldInfo> oldFields, QList<TitleFieldInfo> newFields)
{
    // newFields is a copy, so the result reaches only g_SystemSetting. A column new to the user
    // starts with bShow 0, bVisible 31 and 999 in every slice.
    for (TitleFieldInfo& f : newFields) {
        const auto old = std::find_if(oldFields.cbegin(), oldFields.cend(), [&f](const TitleFieldInfo& o) {
            return o.FieldNameEN == f.FieldNameEN;
        });
        if (old != oldFields.cend()) {
            f.bShow = old->bShow;
            f.bVisible = old->bVisible;
            f.OrderIndex = old->OrderIndex;
        } else {
            f.bShow = 0;
            f.bVisible = 31;
            f.OrderIndex = QStringLiteral("999999999999");
        }
    }
    g_SystemSetting.vecTitleField = newFields;
    PublishSystemSetting();
    return 0;
}

int LoadCustomTitleFieldXml(QString& version, QList<TitleFieldInfo>& fields)
{
    // Custom rules: no lower bound on bShow, no captions dropped and no image-path column added.
    // fields is not cleared, so the columns are appended.
    return LoadColumnFile(kCustomTitleFile, version, fields, {false, 100, std::numeric_limits<int>::min()});
}

bool SaveCustomTitleFieldXml(QList<TitleFieldInfo> fields)
{
    CXmlDocument xml = NewConfigXml();
    xml.AddElem(QStringLiteral("BasicInfo"));
    xml.IntoElem();
    xml.AddElem(QStringLiteral("AllFieldInfo"));
    xml.IntoElem();
    // No ConfigVersion is written here, so reading this file reports an empty version unless an
    // entry marks it outdated.
    for (const TitleFieldInfo& f : fields)
        AddTitleField(xml, f, f.FieldNameCN);
    return SaveConfigXml(xml, UserFile(kCustomTitleFile));
}

void LoadInvoiceFieldXml(QString& version, QList<InvoiceTypeFields>& types)
{
    ReadTypes(kInvoiceFile, version, types, true);
}

void LoadInvoiceAnnexFieldXml(QString& version, QList<InvoiceTypeFields>& types)
{
    ReadTypes(kAnnexFile, version, types, false);
}

bool SaveInvoiceFieldXml(const QString& version, QList<InvoiceTypeFields> types)
{
    return WriteTypes(kInvoiceFile, version, types);
}

bool SaveInvoiceAnnexFieldXml(const QString& version, QList<InvoiceTypeFields> types)
{
    return WriteTypes(kAnnexFile, version, types);
}
