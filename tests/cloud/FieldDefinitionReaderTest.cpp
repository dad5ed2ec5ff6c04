#include "cloud/FieldDefinitionReader.h"

#include <gtest/gtest.h>
#include <string>

namespace {

Json::Value Element(const std::string& field, const std::string& parent)
{
    Json::Value element;
    element["field"] = field;
    element["fieldCn"] = "名" + field;
    if (!parent.empty())
        element["parentField"] = parent;
    return element;
}

// Fields named each once, or each three times, and sub-rows among them naming fields before and
// after them, names no field has, and names that differ from a field's only in their case or
// length: every field ends with exactly the sub-rows of its name, in the order read.
TEST(FieldDefinitionReaderTest, SubRowsJoinEveryFieldOfTheirNameInALongList)
{
    constexpr int kNames = 1500;
    for (const int copies : {1, 3}) {
        SCOPED_TRACE(copies);
        Json::Value type;
        Json::Value& elements = type["invoiceFields"];
        std::vector<std::pair<std::string, std::string>> subRows; // name, parent
        for (int i = 0; i < copies * kNames; ++i) {
            elements.append(Element("f" + std::to_string(i % kNames), ""));
            if (i % 7 == 0) {
                const std::string parents[] = {
                    "f" + std::to_string((i * 31) % kNames), "F" + std::to_string(i % kNames),
                    "f" + std::to_string(i % kNames) + "0", "x" + std::to_string(i)};
                const std::string& parent = parents[(i / 7) % 4];
                subRows.emplace_back("s" + std::to_string(i), parent);
                elements.append(Element(subRows.back().first, parent));
            }
        }
        Json::Value list(Json::arrayValue);
        list.append(type);

        const QList<InvoiceTypeFields> types = ReadTypeFieldsList(list, "invoiceFields");

        ASSERT_EQ(types.size(), 1);
        const QList<InvoiceFieldItem>& fields = types[0].vecFields;
        ASSERT_EQ(fields.size(), copies * kNames);
        int joined = 0;
        for (const InvoiceFieldItem& field : fields) {
            QStringList expected;
            for (const auto& [name, parent] : subRows)
                if (QString::fromStdString(parent) == field.CloudName)
                    expected.append(QString::fromStdString(name));
            QStringList got;
            for (const InvoiceFieldDetail& detail : field.details) {
                got.append(detail.CloudName);
                EXPECT_EQ(detail.auxText, field.CloudName);
                EXPECT_EQ(detail.FieldName, QStringLiteral("名") + detail.CloudName);
            }
            ASSERT_EQ(got, expected) << field.CloudName.toStdString();
            joined += int(got.size());
        }
        EXPECT_GT(joined, copies * kNames / 7 / 8); // the names that do match are not all lost
    }
}

} // namespace
