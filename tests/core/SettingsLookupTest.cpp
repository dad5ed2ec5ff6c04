/*
 * Checks the two lookups that read a SystemSettingInfo: which title-field columns a list shows,
 * and which fee-type name an invoice gets. Column, FeeType and Invoice build minimal inputs. Names
 * flattens a result into "name:order:shown" text so a whole list compares as one string.
 */
#include "core/config/SettingsLookups.h"

#include <gtest/gtest.h>

namespace {

TitleFieldInfo Column(const char* en, int bShow, const char* strVisible, const char* order)
{
    TitleFieldInfo f;
    f.FieldNameEN = QString::fromLatin1(en);
    // The Chinese name only needs to differ from the English one; uppercase is enough.
    f.FieldNameCN = QString::fromLatin1(en).toUpper();
    f.bShow = bShow;
    f.strVisible = QString::fromLatin1(strVisible);
    f.OrderIndex = QString::fromLatin1(order);
    return f;
}

QString Names(const QList<TitleFieldInfo>& fields)
{
    QStringList names;
    for (const TitleFieldInfo& f : fields)
        names << f.FieldNameEN + u':' + f.OrderIndex + u':' + QString::number(f.bShow);
    return names.join(u' ');
}

FeeTypeInfo FeeType(const char* key, const QString& ruleName, const QStringList& values)
{
    FeeTypeRule rule;
    rule.name = ruleName;
    rule.fieldValue = values;
    FeeTypeInfo type;
    type.key = QString::fromUtf8(key);
    type.value = {rule};
    return type;
}

InvoiceRecord Invoice(int type, const QString& seller)
{
    InvoiceRecord r;
    r.invoiceType = type;
    InvoiceFieldItem field;
    field.FieldName = QStringLiteral("销方名称");
    field.value = seller;
    r.fields = {field};
    return r;
}

} // namespace

TEST(SettingsLookup, VisibleTitleFieldsPerList)
{
    SystemSettingInfo s;
    // Each OrderIndex packs three digits per list, and list n reads characters 3(n-1) to 3n-1. Bit
    // n-1 of bShow marks a column as shown in list n, and character n-1 of strVisible being '1'
    // offers the column to that list at all.
    s.vecTitleField = {
        Column("c", 2, "11", "003002"),     // list 2: shown, position 2
        Column("a", 3, "11", "005007"),     // list 2: shown, position 7
        Column("short", 2, "11", "004"),    // list 2: empty slice, position 0
        Column("b", 0, "01", "001001"),     // list 1: not offered
        Column("hidden", 2, "1", "001001"), // strVisible too short for list 2
    };
    s.vecCustomTitleField = {Column("custom", 2, "11", "000001")};
    struct Case {
        int list;
        int openMome;
        const char* names;
        int maxShown;
    };
    // In each result OrderIndex is cut to the list's slice and bShow to 0 or 1. Columns sort by
    // that slice: an empty slice comes first, and ties keep input order, so b stays ahead of
    // custom at 001. maxShown is the largest slice among shown columns, e.g. 7 from a's "007" in
    // list 2. Custom columns join only when openMome is 1. Lists 3 and 5 reach past every
    // strVisible, so nothing is offered and maxShown is 0.
    const Case cases[] = {
        {1, 0, "hidden:001:0 c:003:0 short:004:0 a:005:1", 5},
        {2, 0, "short::1 b:001:0 c:002:1 a:007:1", 7},
        {2, 1, "short::1 b:001:0 custom:001:1 c:002:1 a:007:1", 7},
        {3, 1, "", 0},
        {5, 1, "", 0},
    };
    for (const Case& c : cases) {
        s.invoiceSetups.openMome = c.openMome;
        // Starting at -1 shows that the call writes maxShown in every case, including the empty
        // ones.
        int maxShown = -1;
        EXPECT_EQ(Names(GetVisibleTitleFields(s, c.list, maxShown)), QString::fromLatin1(c.names))
            << "list " << c.list << " mome " << c.openMome;
        EXPECT_EQ(maxShown, c.maxShown) << "list " << c.list;
    }
}

TEST(SettingsLookup, FeeTypeOfAnInvoice)
{
    SystemSettingInfo s;
    // With no fee types configured, every invoice gets the fallback name.
    EXPECT_EQ(GetFeeTypeName(s, Invoice(1, QString())), QStringLiteral("其他费"));
    // A rule names an invoice field and lists values for it; a rule on the invoice type matches
    // the type number, and a rule on the seller field matches "小餐厅" for "餐厅" without the two being
    // equal.
    s.invoiceSetups.feeTypelist = {
        FeeType("办公费", QStringLiteral("发票类型"), {QStringLiteral("1"), QStringLiteral("4"), QString()}),
        FeeType("餐饮费", QStringLiteral("销方名称"), {QString(), QStringLiteral("餐厅")}),
        FeeType("空规则", QStringLiteral("销方名称"), {QString()}),
    };
    struct Case {
        int type;
        const char* seller;
        const char* fee;
    };
    // Type 1 with a restaurant seller gets the first fee type, so the first type in the list that
    // matches wins.
    const Case cases[] = {
        {1, "某某餐厅", "办公费"}, {4, "", "办公费"},
        {0, "", "其他费"}, // an empty rule value never matches
        {10, "小餐厅", "餐饮费"},  {10, "书店", "其他费"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFeeTypeName(s, Invoice(c.type, QString::fromUtf8(c.seller))), QString::fromUtf8(c.fee))
            << c.type << " " << c.seller;
}
