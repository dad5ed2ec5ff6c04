#include "cloud/FieldDefinitionReader.h"

#include "core/JsonAccess.h"
#include "core/JsonMember.h"
#include "core/config/FieldDefinitionFiles.h"

#include <QHash>
#include <bit>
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

// The names a type's fields and sub-rows give, each with the sub-rows that name it in the order
// read. A sub-row is placed as it is read and stored once, however many fields share its name:
// every field of the name takes the same list at the end. The index is open addressing over the
// names' hashes, taken while each name is fresh, with eight-byte slots; a look-up reads a name
// only when its hash matches. A QHash compares names on every probe and counts a reference into
// each key, touching memory all over a long list.
class SubRowsByName {
public:
    SubRowsByName(const QList<InvoiceFieldItem>& fields, qsizetype elements)
        : m_fields(fields), m_slots(std::bit_ceil(size_t(elements) + 16)), m_mask(m_slots.size() - 1)
    {
        m_names.reserve(size_t(elements));
    }

    // The name of the field at this place of the list.
    qint32 NameOfField(qsizetype field) { return Find(m_fields.at(field).CloudName, field); }
    // A sub-row, under the name its auxText holds.
    void Append(InvoiceFieldDetail&& subRow)
    {
        const qint32 name = Find(subRow.auxText, -1);
        m_names[size_t(name)].subRows.append(std::move(subRow));
    }
    const QList<InvoiceFieldDetail>& SubRows(qint32 name) const { return m_names[size_t(name)].subRows; }

private:
    struct Name {
        size_t hash;
        qsizetype field; // the field that gave the name first, or -1: then its first sub-row did
        QList<InvoiceFieldDetail> subRows;
    };
    struct Slot {
        quint32 tag = 0;
        qint32 name = -1; // a type's names stay far below 2^31
    };

    static quint32 Tag(size_t hash) { return quint32(quint64(hash) >> 32) ^ quint32(hash); }

    const QString& Text(const Name& name) const
    {
        return name.field >= 0 ? m_fields.at(name.field).CloudName : name.subRows.first().auxText;
    }

    // The name's place, made when new; a sub-row makes one with field -1.
    qint32 Find(const QString& text, qsizetype field)
    {
        const size_t hash = qHash(text, QHashSeed::globalSeed());
        const quint32 tag = Tag(hash);
        size_t s = hash & m_mask;
        for (; m_slots[s].name >= 0; s = (s + 1) & m_mask)
            if (m_slots[s].tag == tag && Text(m_names[size_t(m_slots[s].name)]) == text)
                return m_slots[s].name;
        m_slots[s] = {tag, qint32(m_names.size())};
        m_names.push_back({hash, field, {}});
        if (m_names.size() * 2 > m_slots.size())
            Grow();
        return qint32(m_names.size() - 1);
    }

    void Grow()
    {
        m_slots.assign(m_slots.size() * 2, Slot());
        m_mask = m_slots.size() - 1;
        for (size_t n = 0; n < m_names.size(); ++n) {
            size_t s = m_names[n].hash & m_mask;
            while (m_slots[s].name >= 0)
                s = (s + 1) & m_mask;
            m_slots[s] = {Tag(m_names[n].hash), qint32(n)};
        }
    }

    const QList<InvoiceFieldItem>& m_fields;
    std::vector<Slot> m_slots;
    size_t m_mask;
    std::vector<Name> m_names;
};

// A type's reading under way: each field's name, and the sub-rows gathered by name.
struct TypeReading {
    InvoiceTypeFields type;
    std::vector<qint32> fieldNames;
    SubRowsByName subRows;

    explicit TypeReading(qsizetype elements) : subRows(type.vecFields, elements)
    {
        // Room for all at once: growing step by step makes the heap sweep its freed small
        // blocks at every large move, and that grows faster than the list.
        type.vecFields.reserve(elements);
        fieldNames.reserve(size_t(elements));
    }

    // Each sub-row joins every field of its name, wherever in the list it stands.
    InvoiceTypeFields Finish()
    {
        for (qsizetype i = 0; i < type.vecFields.size(); ++i)
            type.vecFields[i].details = subRows.SubRows(fieldNames[size_t(i)]);
        return std::move(type);
    }
};

void ReadFieldOrSubRow(const Json::Value& f, TypeReading& reading)
{
    const FieldMembers m(f);
    QString parent = JsonValueToCString(*m.parentField);
    const int shown = JsonValueToBool(*m.isShow) ? 1 : 0;
    if (parent.isEmpty()) {
        InvoiceFieldItem item;
        item.FieldName = JsonValueToCString(*m.fieldCn);
        item.CloudName = JsonValueToCString(*m.field);
        item.bEditShow = shown;
        item.nImperSort = JsonValueToInt(*m.imperSort);
        reading.type.vecFields.append(std::move(item));
        reading.fieldNames.push_back(reading.subRows.NameOfField(reading.type.vecFields.size() - 1));
    } else {
        InvoiceFieldDetail detail;
        detail.FieldName = JsonValueToCString(*m.fieldCn);
        detail.CloudName = JsonValueToCString(*m.field);
        detail.bEditShow = shown;
        detail.auxText = std::move(parent);
        reading.subRows.Append(std::move(detail));
    }
}

InvoiceTypeFields ReadType(const Json::Value& element, const char* fieldsKey)
{
    const Json::Value& fields = JsonMember(element, fieldsKey);
    TypeReading reading(fields.isArray() ? qsizetype(fields.size()) : 0);
    reading.type.InvoiceTypeName = JsonGetCString(element, "invoiceTypeCn");
    reading.type.InvoiceTypeIndex = JsonGetInt(element, "invoiceType");
    if (fields.isArray())
        ForEachJsonObject(fields, [&](const Json::Value& f) { ReadFieldOrSubRow(f, reading); });
    return reading.Finish();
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
