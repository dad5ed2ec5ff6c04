/*
 * Caches each rate's percent text up to kKept entries; later rates are still computed but not
 * stored.
 */
#include "manage/export/excel/PercentTexts.h"

#include "manage/export/excel/GoodsLine.h"

QString PercentTexts::Of(QStringView rate)
{
    for (const auto& [raw, text] : m_known)
        if (raw == rate)
            return text;
    QString text = PercentText(rate.toString()) + m_suffix;
    // Stores the rate as read, so "0.13" and "13%" are separate entries.
    if (m_known.size() < kKept)
        m_known.append({rate.toString(), text});
    return text;
}
