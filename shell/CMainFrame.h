#pragma once

#include "shell/SectionFactory.h"

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <map>

class CQuorvaneDoc;
class CQuorvaneView;
class QLabel;

// The program's only top-level window after sign-in: no caption, border or menu (the toolbar
// plays that part), the main view with the toolbar, one section window at a time below it, and
// a status bar with one pane. It receives the program-wide restart and close requests.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CQuorvaneDoc* doc, QWidget* parent = nullptr);

    // Shows a section: 1-4 and 8/9 their windows (made on first use), 6 the settings dialog,
    // 5, 7 and any other number none.
    void SwitchView(int section);

    CQuorvaneView* View() const { return m_view; }
    // The section's window, or none when it was never shown.
    QWidget* SectionWindow(SectionKind kind) const;

    // Status bar pane 0.
    void SetStatusText(const QString& text, const QColor& color = QColor());
    QString StatusText() const;

    // True once a restart was asked for; the application starts the program again after its
    // own shut-down.
    bool RestartRequested() const { return m_restartRequested; }

public slots:
    void OnRestartApp();
    void OnCloseApp();

signals:
    // The frame closed: the program's run ends, whatever dialog or wait is still open over it.
    void Closed();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void HideAllSections();
    void ShowSection(SectionKind kind, bool takeFocus);

    CQuorvaneDoc* m_doc;
    CQuorvaneView* m_view;
    QLabel* m_statusPane;
    std::map<SectionKind, QPointer<QWidget>> m_sections;
    bool m_restartRequested = false;
};
