#pragma once

#include <QString>
#include <array>

// The cloud's checks in their fixed order: the key that names a check in stored JSON and the
// label that is its name in memory. The first eight are always stored; the last two only when
// known.
struct CheckResultKey {
    const char* key;
    const char* label;
};

inline constexpr std::array<CheckResultKey, 10> kCheckResultKeys{{
    {"ocrRecog", "OCR识别"},
    {"redChapter", "红章检测"},
    {"breakLaw", "税收违法失信企业"},
    {"autoVer", "自动查验"},
    {"disHead", "购方名称检测"},
    {"orgBlacklist", "企业黑名单检测"},
    {"goodsBlacklist", "货物黑名单检测"},
    {"repeatEntry", "重复录入检测"},
    {"checkCrossYear", "跨年发票检测"},
    {"falsePrint", "套打发票检测"},
}};

inline constexpr int kAlwaysStoredChecks = 8;

// The position of the check whose label is name (a trailing "[已忽略]" is ignored), or -1.
int CheckPositionByName(const QString& name);
