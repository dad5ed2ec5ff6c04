/*
 * Converts an export template's "template" member between text and records. The column form is
 * split into key#label pieces, and each piece is given the goods-line sub-fields found in the
 * published settings. The naming form is parsed from a JSON array and built back as one.
 * ReadExportTemplate reads the template object's plain members first, then picks the parser by its
 * isWhat kind.
 */
#include "cloud/ExportTemplateForms.h"

#include "core/JsonAccess.h"
#include "core/JsonEscape.h"
#include "core/config/SystemSettingInfo.h"

namespace {

// Splits at the first '#', so "code#Code" gives CloudName "code" and label "Code"; a piece without
// '#' is all label and leaves CloudName empty, and auxText starts as the label.
InvoiceFieldItem ColumnFromPiece(const QString& piece, const QList<InvoiceFieldDetail>& details)
{
    InvoiceFieldItem column;
    const qsizetype hash = piece.indexOf(u'#');
    if (hash >= 0) {
        column.CloudName = piece.left(hash);
        column.FieldName = piece.mid(hash + 1);
    } else {
        column.FieldName = piece;
    }
    column.auxText = column.FieldName;
    column.details = details;
    return column;
}

} // namespace

QList<InvoiceFieldDetail> GoodsLineDetails(const QList<InvoiceTypeFields>& types)
{
    for (const InvoiceTypeFields& type : types)
        for (const InvoiceFieldItem& field : type.vecFields)
            if (field.CloudName == QLatin1String("invoiceLists"))
                return field.details;
    return {};
}

QList<InvoiceFieldItem> ParseColumnTemplate(const QString& text)
{
    // The goods-line sub-fields are looked up once for the whole text, not once per column.
    const QList<InvoiceFieldDetail> details = GoodsLineDetails(SystemSettingSnapshot()->vecInvoiceType);
    QList<InvoiceFieldItem> columns;
    // One pass over the text: each piece is read where it stands, never copied with the rest.
    qsizetype start = 0;
    for (bool first = true;; first = false) {
        // Two commas in a row leave an empty piece, which ends the list; a comma that opens the
        // whole text is part of the first (and only) piece.
        const qsizetype comma = text.indexOf(u',', start);
        if (!first && comma == start)
            break;
        // A trailing comma leaves an empty piece that is dropped: "a,b," gives two columns, and an
        // empty text gives none.
        const bool last = comma < 0 || comma == start;
        const QString piece = last ? text.mid(start) : text.mid(start, comma - start);
        if (piece.isEmpty())
            break;
        columns.append(ColumnFromPiece(piece, details));
        if (last)
            break;
        start = comma + 1;
    }
    return columns;
}

QList<ExportTemplateItem> ParseNamingTemplate(const QString& text)
{
    QList<ExportTemplateItem> items;
    Json::Value root;
    // Text that fails to parse, or is not an array, yields an empty list, the same as an empty
    // array does.
    if (!JsonParseString(text.toStdString(), root) || !root.isArray())
        return items;
    for (const Json::Value& element : root) {
        ExportTemplateItem item;
        item.invoiceType = JsonGetCString(element, "invoiceType");
        item.name = JsonGetCString(element, "name");
        const Json::Value fields = JsonGetValue(element, "fields");
        // An element without a "fields" array still becomes an item, with no fields.
        if (fields.isArray()) {
            for (const Json::Value& f : fields) {
                InvoiceFieldItem field;
                field.nImperSort = JsonGetInt(f, "index");
                field.CloudName = JsonGetCString(f, "field");
                field.FieldName = JsonGetCString(f, "name");
                item.fields.append(field);
            }
        }
        items.append(item);
    }
    return items;
}

QString BuildNamingTemplateJson(const QList<ExportTemplateItem>& items)
{
    // Concatenated, not formatted: a label holding "%1" must stay as it is.
    QStringList entries;
    for (const ExportTemplateItem& item : items) {
        QStringList fields;
        for (const InvoiceFieldItem& f : item.fields) {
            fields.append(QStringLiteral("{\"index\":") + QString::number(f.nImperSort) +
                          QStringLiteral(",\"field\":") + JsonQuote(f.CloudName) +
                          QStringLiteral(",\"name\":") + JsonQuote(f.FieldName) + u'}');
        }
        entries.append(QStringLiteral("{\"invoiceType\":") + JsonQuote(item.invoiceType) +
                       QStringLiteral(",\"name\":") + JsonQuote(item.name) + QStringLiteral(",\"fields\":[") +
                       fields.join(u',') + QStringLiteral("]}"));
    }
    // One item t/n with the field {1,a,A} gives
    // [{"invoiceType":"t","name":"n","fields":[{"index":1,"field":"a","name":"A"}]}], and no items
    // give []; the member names match those ParseNamingTemplate reads.
    return u'[' + entries.join(u',') + u']';
}

ExportTemplateInfo ReadExportTemplate(const Json::Value& object)
{
    ExportTemplateInfo t;
    // Only a member that is present and converts to true sets the flag; a missing one leaves it
    // false.
    t.isByGoodsExport =
        JsonHasMember(object, "isByGoodsExport") && JsonValueToBool(JsonGetValue(object, "isByGoodsExport"));
    t.exportRules = JsonGetCString(object, "exportRules");
    t.id = JsonGetInt(object, "id");
    t.orgId = JsonGetInt(object, "orgId");
    t.isWhat = JsonGetInt(object, "isWhat");
    t.name = JsonGetCString(object, "name");
    if (t.isWhat == kColumnTemplate)
        t.invTypeList = JsonGetCString(object, "invTypeList");
    const QString text = JsonGetCString(object, "template");
    // Kinds other than 1 and 2 leave both columns and items unfilled.
    if (t.isWhat == kColumnTemplate)
        t.columns = ParseColumnTemplate(text);
    else if (t.isWhat == kNamingTemplate)
        t.items = ParseNamingTemplate(text);
    return t;
}
