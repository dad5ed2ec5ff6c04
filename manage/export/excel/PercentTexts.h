#pragma once

#include <QList>
#include <QString>
#include <utility>

// The percent texts ("13.00%") of the few distinct tax rates an export meets, each worked out
// once instead of once per line, followed by the suffix a sheet lists them with.
class PercentTexts {
public:
    explicit PercentTexts(QString suffix = {}) : m_suffix(std::move(suffix)) {}

    // PercentText of rate, then the suffix.
    QString Of(QStringView rate);

private:
    // Rates as read and as listed, looked up in order; a few dozen at most.
    static constexpr qsizetype kKept = 32;
    QString m_suffix;
    QList<std::pair<QString, QString>> m_known;
};
