#pragma once

#include "AnnexEditorFixture.h"

#include "capture/CViewGetImageScanPro.h"
#include "core/JsonAccess.h"

#include <QList>
#include <QMap>
#include <memory>
#include <optional>
#include <utility>

class WorkerSlot;

// The capture view on the document's store, reviewing its rows in the modify dialog with the
// stand-in verifying them, and data push on to the stand-in's endpoint (without the image). The
// types: 增值税专用发票 (1), 增值税普通发票 (4) and 二手车销售统一发票 (15).
class CaptureReviewTest : public AnnexEditorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static void Join(WorkerSlot& worker);
    // The listed record of the invoice number; its row is the record's index.
    std::optional<std::pair<int, InvoiceRecord>> Listed(const QString& number);
    // Double-clicks the invoice's row: the modify dialog's fields as shown, then 保存并审核 when
    // save is set, else 取消.
    QMap<QString, QString> Review(const QString& number, bool save);
    // Each push of the invoice, decoded, in push order: the object with "img" and "info".
    QList<Json::Value> Pushed(const QString& number);

    std::unique_ptr<CViewGetImageScanPro> view;
    qint64 tick = 0;
};
