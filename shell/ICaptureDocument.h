#pragma once

#include <QString>

// The document's capture state the toolbar reads and sets before a scan or an import.
class ICaptureDocument {
public:
    virtual ~ICaptureDocument() = default;

    // The recognition queue: Excel rows or images waiting.
    virtual bool HasQueuedExcelRows() const = 0;
    virtual bool HasQueuedImages() const = 0;
    // The capture context the scan worker copies: the scanner's model name and the input kind.
    virtual void SetCaptureScanner(const QString& modelName) = 0;
    virtual void SetInputKind(int kind) = 0;
};
