#pragma once

#include <QString>

// The data-push settings.
struct UpLoadSettingInfo {
    int SelectState = 0;                  // 1 = push every recognised invoice
    QString Url;                          // base address of the organisation's endpoint
    QString HasImg = QStringLiteral("0"); // "1" = the pushed data carries the image

    bool operator==(const UpLoadSettingInfo&) const = default;
};
