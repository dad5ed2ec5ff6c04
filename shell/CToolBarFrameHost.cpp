/*
 * Connects the toolbar to the program. Each toolbar gets its own host, parented to it, which finds
 * the main frame through the toolbar's top-level window and the document through a cast to
 * ICaptureDocument. Every call does nothing, or returns false or null, when the one it needs is
 * absent. RegisterToolBar installs the factory that builds the toolbar with this host.
 */
#include "shell/CToolBarFrameHost.h"

#include "shell/CMainFrame.h"
#include "shell/CQuorvaneApp.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/ICaptureDocument.h"
#include "shell/ICaptureSection.h"
#include "shell/SectionFactory.h"

#include <QTimer>

namespace {

ICaptureDocument* CaptureDocument(CQuorvaneDoc* doc)
{
    // A null document casts to null, so the queue queries then answer false and the setters do
    // nothing.
    return dynamic_cast<ICaptureDocument*>(doc);
}

} // namespace

CToolBarFrameHost::CToolBarFrameHost(QWidget* toolbar, CQuorvaneDoc* doc)
    : QObject(toolbar), m_toolbar(toolbar), m_doc(doc)
{
}

CMainFrame* CToolBarFrameHost::Frame() const
{
    // Looked up at each call rather than stored, so it is null while the toolbar's window is not a
    // CMainFrame.
    return qobject_cast<CMainFrame*>(m_toolbar->window());
}

void CToolBarFrameHost::SwitchView(int section)
{
    if (CMainFrame* frame = Frame())
        frame->SwitchView(section);
}

ICaptureSection* CToolBarFrameHost::CaptureSection()
{
    CMainFrame* frame = Frame();
    return frame ? dynamic_cast<ICaptureSection*>(frame->SectionWindow(SectionKind::Capture)) : nullptr;
}

void CToolBarFrameHost::SetStatusText(const QString& text, const QColor& color)
{
    if (CMainFrame* frame = Frame())
        frame->SetStatusText(text, color);
}

bool CToolBarFrameHost::HasQueuedExcelRows() const
{
    const ICaptureDocument* doc = CaptureDocument(m_doc);
    return doc && doc->HasQueuedExcelRows();
}

bool CToolBarFrameHost::HasQueuedImages() const
{
    const ICaptureDocument* doc = CaptureDocument(m_doc);
    return doc && doc->HasQueuedImages();
}

void CToolBarFrameHost::SetCaptureScanner(const QString& modelName)
{
    if (ICaptureDocument* doc = CaptureDocument(m_doc))
        doc->SetCaptureScanner(modelName);
}

void CToolBarFrameHost::SetInputKind(int kind)
{
    if (ICaptureDocument* doc = CaptureDocument(m_doc))
        doc->SetInputKind(kind);
}

void CToolBarFrameHost::RunSystemSetting()
{
    SectionFactory::Instance().RunSettingsDialog(m_toolbar->window());
}

void CToolBarFrameHost::ShowAbout()
{
    if (CQuorvaneApp* app = CQuorvaneApp::Instance())
        app->OnAppAbout();
}

void RegisterToolBar()
{
    SectionFactory::Instance().SetToolbarFactory([](CQuorvaneDoc* doc, QWidget* parent) -> QWidget* {
        // The toolbar is built without a host and is given one right after. Its initial update
        // waits for the event loop, so it runs once the view has sized the toolbar.
        auto* toolbar = new CViewToolBar(nullptr, parent);
        toolbar->SetHost(new CToolBarFrameHost(toolbar, doc));
        QTimer::singleShot(0, toolbar, &CViewToolBar::OnInitialUpdate);
        return toolbar;
    });
}
