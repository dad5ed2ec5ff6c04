#pragma once

#include "core/records/DeductInfo.h"
#include "core/records/TaxRateInfo.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <optional>

// The organisation's tax rates by invoice type and its deduction rules, as the computed export
// columns (deduction rate, deductible tax) read them.
class ExportTaxTables {
public:
    ExportTaxTables(const QList<TaxRateInfo>& rates, const QList<DeductInfo>& rules)
        : m_rates(rates), m_rules(rules)
    {
    }

    const TaxRateInfo* First(int type) const;
    const TaxRateInfo* Last(int type) const;
    bool Empty() const { return m_rates.isEmpty(); }
    const TaxRateInfo* Front() const { return m_rates.isEmpty() ? nullptr : &m_rates.front(); }

    // "9.00%" for the proportion "0.09".
    static QString ProportionText(const TaxRateInfo& rate);

    // Whether the rules let goods of that name count: true as soon as a rule whose one the name
    // holds allows it.
    bool AnyRuleAllows(const QString& goodsName) const;
    // amount or the empty text, as the last rule whose one the name holds decides; empty when
    // no rule applies.
    QString ApplyRules(const QString& goodsName, const QString& amount) const;

private:
    // Whether one rule allows the name: use 0 unless a second word occurs, otherwise only when one
    // occurs; nothing for a rule of another use without second words.
    static std::optional<bool> RuleAllows(const DeductInfo& rule, const QString& goodsName);

    const QList<TaxRateInfo>& m_rates;
    const QList<DeductInfo>& m_rules;
};
