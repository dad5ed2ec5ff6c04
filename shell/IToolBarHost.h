#pragma once

#include <QColor>
#include <QString>

class ICaptureSection;

// What the top toolbar needs of the main frame and the document it belongs to.
class IToolBarHost {
public:
    virtual ~IToolBarHost() = default;

    // The main frame's section switch (8: the capture view, 5: every section hidden).
    virtual void SwitchView(int section) = 0;
    // The capture view, made by the first switch to section 8; none before.
    virtual ICaptureSection* CaptureSection() = 0;
    // Status bar pane 0.
    virtual void SetStatusText(const QString& text, const QColor& color) = 0;

    // The document's recognition queue: Excel rows or images waiting.
    virtual bool HasQueuedExcelRows() const = 0;
    virtual bool HasQueuedImages() const = 0;
    // The capture context the scan worker copies: the scanner's model name and the input kind.
    virtual void SetCaptureScanner(const QString& modelName) = 0;
    virtual void SetInputKind(int kind) = 0;

    // The modal system-settings dialog.
    virtual void RunSystemSetting() = 0;
    // The About box.
    virtual void ShowAbout() = 0;
};
