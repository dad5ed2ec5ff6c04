/*
 * Hosts the main view and one section window at a time. SwitchView hides every section made so
 * far, calling the factory's BeforeHide on each, then shows the one picked by number. ShowSection
 * creates a section through SectionFactory on first use, places it in cell 0,0 of the view's
 * section-area grid and registers it with the document; later calls only refresh and show it
 * again. Sections are held by QPointer, so one deleted elsewhere is made anew. Restart and close
 * requests arrive as custom events, and an accepted close emits Closed.
 */
#include "shell/CMainFrame.h"

#include "core/widgets/MessageBox.h"
#include "shell/CQuorvaneDoc.h"
#include "shell/CQuorvaneView.h"
#include "shell/WindowMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QStatusBar>

namespace {
// The order in which the sections are hidden before another one is shown.
constexpr SectionKind kSectionOrder[] = {SectionKind::PurchaseInput, SectionKind::BillManage,
                                         SectionKind::MyReimbursements, SectionKind::Approval,
                                         SectionKind::Capture};
} // namespace

CMainFrame::CMainFrame(CQuorvaneDoc* doc, QWidget* parent)
    : QMainWindow(parent), m_doc(doc), m_view(new CQuorvaneView(doc, this)), m_statusPane(new QLabel(this))
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(QString::fromUtf8(kProductTitle));
    // The toolbar carries minimise and close; the taskbar can still minimise and restore.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setCentralWidget(m_view);
    m_statusPane->setObjectName(QStringLiteral("statusPane0"));
    // Stretch 1 lets the single pane take the whole width of the bar.
    statusBar()->addWidget(m_statusPane, 1);
}

QWidget* CMainFrame::SectionWindow(SectionKind kind) const
{
    const auto it = m_sections.find(kind);
    // Null both for a kind never shown and for one whose widget has since been deleted.
    return it == m_sections.end() ? nullptr : it->second.data();
}

void CMainFrame::SetStatusText(const QString& text, const QColor& color)
{
    m_statusPane->setText(text);
    // An invalid colour, the default, clears the style sheet so the pane goes back to its normal
    // colour.
    m_statusPane->setStyleSheet(color.isValid() ? QStringLiteral("color: %1").arg(color.name()) : QString());
}

QString CMainFrame::StatusText() const
{
    return m_statusPane->text();
}

void CMainFrame::SwitchView(int section)
{
    // Hiding comes first, so case 6 and the unlisted numbers leave no section visible.
    HideAllSections();
    switch (section) {
    case 1:
        ShowSection(SectionKind::PurchaseInput, true);
        break;
    case 2:
        ShowSection(SectionKind::BillManage, true);
        break;
    case 3:
        ShowSection(SectionKind::MyReimbursements, false);
        break;
    case 4:
        ShowSection(SectionKind::Approval, false);
        break;
    case 6:
        SectionFactory::Instance().RunSettingsDialog(this);
        break;
    case 8:
    case 9:
        ShowSection(SectionKind::Capture, true);
        break;
    default: // 5, 7 and anything else: no section
        break;
    }
}

void CMainFrame::HideAllSections()
{
    for (const SectionKind kind : kSectionOrder) {
        QWidget* window = SectionWindow(kind);
        if (!window)
            continue;
        SectionFactory::Instance().BeforeHide(kind, window);
        window->hide();
    }
}

void CMainFrame::ShowSection(SectionKind kind, bool takeFocus)
{
    // operator[] inserts an empty pointer for a new kind, so the check below covers both first use
    // and a deleted window.
    QPointer<QWidget>& window = m_sections[kind];
    if (!window) {
        QWidget* area = m_view->SectionArea();
        window = SectionFactory::Instance().Create(kind, m_doc, area);
        // The section area's layout must be a QGridLayout. Every section goes into the same cell,
        // and the others are already hidden.
        static_cast<QGridLayout*>(area->layout())->addWidget(window, 0, 0);
        if (m_doc)
            m_doc->AddView(window);
        window->show();
        // A new window returns here without Refresh or focus; takeFocus applies only to an
        // existing one.
        return;
    }
    SectionFactory::Instance().Refresh(kind, window);
    window->show();
    if (takeFocus)
        window->setFocus();
}

void CMainFrame::OnRestartApp()
{
    // RestartRequested reads this once the message loop has ended.
    m_restartRequested = true;
    // A modal dialog open over the frame (the settings dialog) would keep the program running.
    QList<QWidget*> closed;
    // Closes the topmost modal widget again and again. It stops when one refuses to close or the
    // same widget comes back, which would otherwise loop forever.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (closed.contains(modal) || !modal->close())
            break;
        closed.append(modal);
    }
    close();
}

void CMainFrame::OnCloseApp()
{
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The base handler decides acceptance; Closed is emitted only when the close goes through.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit Closed();
}

bool CMainFrame::event(QEvent* event)
{
    // The restart and close request events are handled here and not passed on to QMainWindow.
    if (event->type() == WM_RESTART_APP) {
        OnRestartApp();
        return true;
    }
    if (event->type() == WM_CLOSE_APP) {
        OnCloseApp();
        return true;
    }
    return QMainWindow::event(event);
}
