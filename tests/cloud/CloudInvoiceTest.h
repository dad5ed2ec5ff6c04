#pragma once

#include "StandinTest.h"

#include "core/records/InvoiceRecord.h"

#include <QString>

// A stand-in test signed in as the administrator, with an image library in a fresh folder and the
// stand-in's field definitions in the settings object.
class CloudInvoiceTest : public StandinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a sample page of the stand-in's catalogue into the image library under fileName.
    QString CopySample(const char* sample, const QString& fileName);
    // Writes bytes into the image library under fileName.
    QString WriteCapture(const QString& fileName, const QByteArray& bytes);

    static const InvoiceCheckResult* Check(const InvoiceRecord& record, const QString& name);
    static QString FieldValue(const InvoiceRecord& record, const char* key);

    QString m_library;
};
