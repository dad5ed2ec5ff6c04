#pragma once

#include "shell/IToolBarHost.h"

#include <QObject>

class CMainFrame;
class CQuorvaneDoc;
class QWidget;

// The toolbar's host in the program: the main frame that holds the toolbar, the capture section
// window (when it implements ICaptureSection) and the document (when it implements
// ICaptureDocument). Lives as a child of the toolbar.
class CToolBarFrameHost : public QObject, public IToolBarHost {
    Q_OBJECT
public:
    CToolBarFrameHost(QWidget* toolbar, CQuorvaneDoc* doc);

    void SwitchView(int section) override;
    ICaptureSection* CaptureSection() override;
    void SetStatusText(const QString& text, const QColor& color) override;
    bool HasQueuedExcelRows() const override;
    bool HasQueuedImages() const override;
    void SetCaptureScanner(const QString& modelName) override;
    void SetInputKind(int kind) override;
    void RunSystemSetting() override;
    void ShowAbout() override;

private:
    CMainFrame* Frame() const;

    QWidget* m_toolbar;
    CQuorvaneDoc* m_doc;
};

// Makes the main view build CViewToolBar as its toolbar; the toolbar's initial update runs once
// the frame is up.
void RegisterToolBar();
