/*
 * Looks up tax rates by invoice type and decides deductions by goods name. A rule applies when the
 * goods name contains its first word; its list of second words then allows or forbids the
 * deduction, depending on its use flag.
 */
#include "manage/export/excel/ExportTaxTables.h"

#include "core/AmountText.h"
#include "core/TextUtils.h"

const TaxRateInfo* ExportTaxTables::First(int type) const
{
    for (const TaxRateInfo& rate : m_rates)
        if (rate.value == type)
            return &rate;
    return nullptr;
}

const TaxRateInfo* ExportTaxTables::Last(int type) const
{
    for (auto it = m_rates.crbegin(); it != m_rates.crend(); ++it)
        if (it->value == type)
            return &*it;
    return nullptr;
}

QString ExportTaxTables::ProportionText(const TaxRateInfo& rate)
{
    // Example: a proportion of "0.09" gives AmountTo2Decimals of 9, followed by a percent sign.
    return AmountTo2Decimals(_wtof(rate.proportion) * 100) + u'%';
}

std::optional<bool> ExportTaxTables::RuleAllows(const DeductInfo& rule, const QString& goodsName)
{
    const bool anyWord = std::any_of(rule.two.begin(), rule.two.end(),
                                     [&goodsName](const QString& word) { return goodsName.contains(word); });
    // With use 0 a rule allows the deduction only when none of its words appear; otherwise one of
    // them must appear, and an empty list gives no verdict.
    if (rule.use == 0)
        return !anyWord;
    if (rule.two.isEmpty())
        return std::nullopt;
    return anyWord;
}

bool ExportTaxTables::AnyRuleAllows(const QString& goodsName) const
{
    for (const DeductInfo& rule : m_rules)
        if (goodsName.contains(rule.one) && RuleAllows(rule, goodsName).value_or(false))
            return true;
    return false;
}

QString ExportTaxTables::ApplyRules(const QString& goodsName, const QString& amount) const
{
    QString result;
    for (const DeductInfo& rule : m_rules) {
        if (!goodsName.contains(rule.one))
            continue;
        if (const std::optional<bool> allows = RuleAllows(rule, goodsName))
            result = *allows ? amount : QString();
    }
    return result;
}
