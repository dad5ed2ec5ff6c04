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

// A type's reading under way: its sub-rows, held back until all its fields are read, and the
// hashes of the fields' names and of the sub-rows' parents, taken while each name is fresh.
struct TypeReading {
    InvoiceTypeFields type;
    std::vector<size_t> fieldHashes;
    QList<InvoiceFieldDetail> subRows;
    std::vector<size_t> subRowHashes;

    void Reserve(qsizetype elements)
    {
        type.vecFields.reserve(elements);
        fieldHashes.reserve(size_t(elements));
        subRows.reserve(elements);
        subRowHashes.reserve(size_t(elements));
    }
};

size_t NameHash(const QString& name)
{
    return qHash(name, QHashSeed::globalSeed());
}

void ReadFieldOrSubRow(const Json::Value& f, TypeReading& reading)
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
        reading.fieldHashes.push_back(NameHash(item.CloudName));
        reading.type.vecFields.append(std::move(item));
    } else {
        InvoiceFieldDetail detail;
        detail.FieldName = JsonValueToCString(*m.fieldCn);
        detail.CloudName = JsonValueToCString(*m.field);
        detail.bEditShow = shown;
        reading.subRowHashes.push_back(NameHash(parent));
        detail.auxText = parent;
        reading.subRows.append(std::move(detail));
    }
}

// The fields of a type by name: open addressing over the hashes taken while reading, so that
// building it reads no name and a look-up reads only a name whose hash matches. A QHash compares
// names on every probe and counts a reference into each one, touching memory all over a long
// list, and its table outgrows the caches several times sooner than these eight-byte slots.
// A slot holds the first field of its name; m_next leads from each field to the next of its name.
class FieldNameIndex {
public:
    FieldNameIndex(const QList<InvoiceFieldItem>& fields, const std::vector<size_t>& hashes)
        : m_fields(fields), m_slots(std::bit_ceil(size_t(fields.size()) * 2 + 2)), m_mask(m_slots.size() - 1),
          m_next(size_t(fields.size()), -1)
    {
        // From the last field back, so that a name's slot ends at its first field.
        for (qsizetype i = fields.size() - 1; i >= 0; --i) {
            Slot& slot = Find(fields.at(i).CloudName, hashes[size_t(i)]);
            m_next[size_t(i)] = slot.first;
            slot.tag = Tag(hashes[size_t(i)]);
            slot.first = qint32(i);
        }
    }

    qsizetype First(const QString& name, size_t hash) { return Find(name, hash).first; }
    qsizetype Next(qsizetype field) const { return m_next[size_t(field)]; }

private:
    struct Slot {
        quint32 tag = 0;
        qint32 first = -1; // a type's fields stay far below 2^31
    };

    static quint32 Tag(size_t hash) { return quint32(quint64(hash) >> 32) ^ quint32(hash); }

    // The slot of the name: its own, or the empty one it would take.
    Slot& Find(const QString& name, size_t hash)
    {
        const quint32 tag = Tag(hash);
        for (size_t s = hash & m_mask;; s = (s + 1) & m_mask) {
            Slot& slot = m_slots[s];
            if (slot.first < 0 || (slot.tag == tag && m_fields.at(slot.first).CloudName == name))
                return slot;
        }
    }

    const QList<InvoiceFieldItem>& m_fields;
    std::vector<Slot> m_slots;
    size_t m_mask;
    std::vector<qint32> m_next;
};

// Each sub-row, in the order read, joins every field it names: found by name, not by a walk over
// the fields per sub-row, as a type can list many thousand of both.
void AttachSubRows(TypeReading& reading)
{
    QList<InvoiceFieldItem>& fields = reading.type.vecFields;
    if (reading.subRows.isEmpty() || fields.isEmpty())
        return;
    FieldNameIndex index(fields, reading.fieldHashes);
    // The last field of a name takes the sub-row itself: a copy would touch every text it holds.
    for (qsizetype k = 0; k < reading.subRows.size(); ++k) {
        InvoiceFieldDetail& detail = reading.subRows[k];
        qsizetype i = index.First(detail.auxText, reading.subRowHashes[size_t(k)]);
        for (; i >= 0 && index.Next(i) >= 0; i = index.Next(i))
            fields[i].details.append(detail);
        if (i >= 0)
            fields[i].details.append(std::move(detail));
    }
}

InvoiceTypeFields ReadType(const Json::Value& element, const char* fieldsKey)
{
    TypeReading reading;
    reading.type.InvoiceTypeName = JsonGetCString(element, "invoiceTypeCn");
    reading.type.InvoiceTypeIndex = JsonGetInt(element, "invoiceType");
    const Json::Value& fields = JsonMember(element, fieldsKey);
    if (fields.isArray()) {
        // Room for all at once: growing step by step makes the heap sweep its freed small
        // blocks at every large move, and that grows faster than the list.
        reading.Reserve(qsizetype(fields.size()));
        ForEachJsonObject(fields, [&](const Json::Value& f) { ReadFieldOrSubRow(f, reading); });
    }
    AttachSubRows(reading);
    return std::move(reading.type);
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
