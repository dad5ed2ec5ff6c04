#include "cloud/FieldDefinitionReader.h"

#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/config/FieldDefinitionFiles.h"

#include <QHash>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const Json::Value& Null()
{
    static const Json::Value null;
    return null;
}

// The members a field element is read from, found in one walk over its members rather than a
// lookup per member: a type can list many thousand fields. A missing member is null.
struct FieldMembers {
    const Json::Value* field = &Null();
    const Json::Value* fieldCn = &Null();
    const Json::Value* parentField = &Null();
    const Json::Value* isShow = &Null();
    const Json::Value* imperSort = &Null();

    explicit FieldMembers(const Json::Value& element)
    {
        const std::pair<std::string_view, const Json::Value**> wanted[] = {{"field", &field},
                                                                           {"fieldCn", &fieldCn},
                                                                           {"parentField", &parentField},
                                                                           {"isShow", &isShow},
                                                                           {"imperSort", &imperSort}};
        for (auto it = element.begin(); it != element.end(); ++it) {
            const char* end = nullptr;
            const char* begin = it.memberName(&end);
            const std::string_view name(begin, size_t(end - begin));
            for (const auto& [key, slot] : wanted)
                if (name == key)
                    *slot = &*it;
        }
    }
};

void ReadFieldOrSubRow(const Json::Value& f, InvoiceTypeFields& type, QList<InvoiceFieldDetail>& subRows)
{
    const FieldMembers m(f);
    const QString parent = JsonValueToCString(*m.parentField);
    const int shown = JsonValueToBool(*m.isShow) ? 1 : 0;
    if (parent.isEmpty()) {
        InvoiceFieldItem item;
        item.FieldName = JsonValueToCString(*m.fieldCn);
        item.CloudName = JsonValueToCString(*m.field);
        item.bEditShow = shown;
        item.nImperSort = JsonValueToInt(*m.imperSort);
        type.vecFields.append(std::move(item));
    } else {
        InvoiceFieldDetail detail;
        detail.FieldName = JsonValueToCString(*m.fieldCn);
        detail.CloudName = JsonValueToCString(*m.field);
        detail.bEditShow = shown;
        detail.auxText = parent;
        subRows.append(std::move(detail));
    }
}

// Each sub-row, in the order read, joins every field it names: found by name, not by a walk over
// the fields per sub-row, as a type can list many thousand of both.
void AttachSubRows(QList<InvoiceFieldDetail>&& subRows, QList<InvoiceFieldItem>& fields)
{
    // The first and last field of each name, and from each field the next one of its name: no
    // list per name to allocate, and one look-up per field, as the index outgrows the caches.
    struct Chain {
        qsizetype first = -1;
        qsizetype last = -1;
    };
    QHash<QString, Chain> chains;
    chains.reserve(fields.size());
    std::vector<qsizetype> next(size_t(fields.size()), -1);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        Chain& chain = chains[fields.at(i).CloudName];
        if (chain.last < 0)
            chain.first = i;
        else
            next[size_t(chain.last)] = i;
        chain.last = i;
    }
    // The last field of a name takes the sub-row itself: a copy would touch every text it holds.
    for (InvoiceFieldDetail& detail : subRows) {
        qsizetype i = chains.value(detail.auxText).first;
        for (; i >= 0 && next[size_t(i)] >= 0; i = next[size_t(i)])
            fields[i].details.append(detail);
        if (i >= 0)
            fields[i].details.append(std::move(detail));
    }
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
    AttachSubRows(std::move(subRows), type.vecFields);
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
