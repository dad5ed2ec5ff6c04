/*
 * Maps a record's "state" value to a stamp kind, and a kind to its image file name. Only the first
 * item named "state" counts.
 */
#include "render/kit/StampKind.h"

#include "core/records/InvoiceRecord.h"

int StampKindOfState(const QString& state)
{
    if (state == QLatin1String("3"))
        return 1;
    if (state == QLatin1String("7"))
        return 2;
    if (state == QLatin1String("8"))
        return 3;
    if (state == QLatin1String("2"))
        return 4;
    return 0;
}

int StampKindOfRecord(const InvoiceRecord& record)
{
    for (const InvoiceFieldItem& item : record.fields) {
        if (item.CloudName == QLatin1String("state"))
            return StampKindOfState(item.value);
    }
    // A record with no "state" item gets kind 0, which StampFileName turns into an empty name.
    return 0;
}

QString StampFileName(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("ImageRedDash.png");
    case 2:
        return QStringLiteral("ImageRedDashPart.png");
    case 3:
        return QStringLiteral("ImageRedDashFull.png");
    case 4:
        return QStringLiteral("ImageInvalid.png");
    default:
        return {};
    }
}
