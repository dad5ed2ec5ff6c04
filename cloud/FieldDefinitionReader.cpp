#include "cloud/FieldDefinitionReader.h"

#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/config/FieldDefinitionFiles.h"

#include <QHash>
#include <vector>

namespace {

void ReadFieldOrSubRow(const Json::Value& f, InvoiceTypeFields& type, QList<InvoiceFieldDetail>& subRows)
{
    const QString parent = JsonGetCString(f, "parentField");
    const int shown = JsonValueToBool(JsonMember(f, "isShow")) ? 1 : 0;
    if (parent.isEmpty()) {
        InvoiceFieldItem item;
        item.FieldName = JsonGetCString(f, "fieldCn");
        item.CloudName = JsonGetCString(f, "field");
        item.bEditShow = shown;
        item.nImperSort = JsonGetInt(f, "imperSort");
        type.vecFields.append(std::move(item));
    } else {
        InvoiceFieldDetail detail;
        detail.FieldName = JsonGetCString(f, "fieldCn");
        detail.CloudName = JsonGetCString(f, "field");
        detail.bEditShow = shown;
        detail.auxText = parent;
        subRows.append(std::move(detail));
    }
}

// Each sub-row, in the order read, joins every field it names: found by name, not by a walk over
// the fields per sub-row, as a type can list many thousand of both.
void AttachSubRows(const QList<InvoiceFieldDetail>& subRows, QList<InvoiceFieldItem>& fields)
{
    // The first field of each name, and from each field the next one of its name: no list per
    // name to allocate.
    QHash<QString, qsizetype> first;
    first.reserve(fields.size());
    std::vector<qsizetype> next(size_t(fields.size()), -1);
    for (qsizetype i = fields.size(); i-- > 0;) {
        const auto later = first.constFind(fields[i].CloudName);
        next[size_t(i)] = later == first.cend() ? -1 : *later;
        first.insert(fields[i].CloudName, i);
    }
    for (const InvoiceFieldDetail& detail : subRows)
        for (qsizetype i = first.value(detail.auxText, -1); i >= 0; i = next[size_t(i)])
            fields[i].details.append(detail);
}

InvoiceTypeFields ReadType(const Json::Value& element, const char* fieldsKey)
{
    InvoiceTypeFields type;
    type.InvoiceTypeName = JsonGetCString(element, "invoiceTypeCn");
    type.InvoiceTypeIndex = JsonGetInt(element, "invoiceType");
    QList<InvoiceFieldDetail> subRows;
    const Json::Value& fields = JsonMember(element, fieldsKey);
    if (fields.isArray()) {
        // Room for all at once: growing step by step makes the heap sweep its freed small
        // blocks at every large move, and that grows faster than the list.
        type.vecFields.reserve(qsizetype(fields.size()));
        subRows.reserve(qsizetype(fields.size()));
    }
    if (fields.isArray())
        ForEachJsonObject(fields, [&](const Json::Value& f) { ReadFieldOrSubRow(f, type, subRows); });
    AttachSubRows(subRows, type.vecFields);
    return type;
}

TitleFieldInfo ReadColumn(const Json::Value& e)
{
    TitleFieldInfo column;
    column.id = JsonGetInt(e, "id");
    column.FieldNameEN = JsonGetCString(e, "field");
    column.FieldNameCN = JsonGetCString(e, "fieldCn");
    column.CategoryID = JsonGetInt(e, "category");
    column.CategoryCN = JsonGetCString(e, "categoryCn");
    column.strVisible = JsonGetCString(e, "templateIsShow");
    return column;
}

} // namespace

QList<InvoiceTypeFields> ReadTypeFieldsList(const Json::Value& list, const char* fieldsKey)
{
    QList<InvoiceTypeFields> types;
    ForEachJsonObject(list, [&](const Json::Value& element) { types.append(ReadType(element, fieldsKey)); });
    return types;
}

QList<TitleFieldInfo> ReadTitleColumns(const Json::Value& list)
{
    QList<TitleFieldInfo> columns;
    ForEachJsonObject(list, [&](const Json::Value& e) {
        TitleFieldInfo column = ReadColumn(e);
        if (!IsListBuiltColumn(column.FieldNameEN))
            columns.append(column);
    });
    return columns;
}
