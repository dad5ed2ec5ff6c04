/*
 * Draws a form's artwork steps from cached form art: the watermark cut by WatermarkSource to the
 * frame, then one stamp for each "state" field item that maps to a stamp kind.
 */
#include "render/kit/FormArtSteps.h"

#include "core/records/InvoiceRecord.h"
#include "render/kit/FormArt.h"
#include "render/kit/FormCanvas.h"
#include "render/kit/StampKind.h"

bool DrawWatermark(FormCanvas& canvas, const GdiRect& frame, CropOrder order)
{
    const QString name = QStringLiteral("WaterMark.png");
    const QImage image = LoadFormArt(name);
    // A missing or unreadable file draws nothing and reports false.
    if (image.isNull())
        return false;
    canvas.Image(image, frame, WatermarkSource(image.size(), frame, order), name);
    return true;
}

void DrawReversalStamps(FormCanvas& canvas, const InvoiceRecord& record, const GdiRect& frame)
{
    for (const InvoiceFieldItem& item : record.fields) {
        if (item.CloudName != QLatin1String("state"))
            continue;
        const int kind = StampKindOfState(item.value);
        // Only kinds 1 to 3 have a stamp; every other state is skipped.
        if (kind < 1 || kind > 3)
            continue;
        const QString name = StampFileName(kind);
        const QImage image = LoadFormArt(name);
        if (!image.isNull())
            canvas.Image(image, frame, image.rect(), name);
    }
}
