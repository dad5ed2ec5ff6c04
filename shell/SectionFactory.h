#pragma once

#include <QWidget>
#include <functional>
#include <map>

class CQuorvaneDoc;

// The sections of the main frame that have a window of their own.
enum class SectionKind {
    PurchaseInput = 1,    // purchase-invoice input
    BillManage = 2,       // invoice management
    MyReimbursements = 3, // my reimbursement forms
    Approval = 4,         // reimbursement approval
    Capture = 8,          // the capture view (sections 8 and 9)
};

// How the main frame makes and drives one section's window. The screens register their windows
// here at start-up (the shell cannot link to them); a section nobody registered shows an empty
// page.
struct SectionHooks {
    std::function<QWidget*(CQuorvaneDoc* doc, QWidget* parent)> create;
    std::function<void(QWidget* window)> refresh;    // on every later showing
    std::function<void(QWidget* window)> beforeHide; // before the window is hidden
};

class SectionFactory {
public:
    static SectionFactory& Instance();

    void Register(SectionKind kind, SectionHooks hooks);
    // Section 6: the modal system-settings dialog.
    void SetSettingsDialogRunner(std::function<void(QWidget* parent)> runner);
    // The naming-field dialog of exported files, opened with the naming mode (0 custom, 1 default).
    void SetNamingFieldDialogRunner(std::function<void(QWidget* parent, int namingMode)> runner);
    // The top toolbar of the main view.
    void SetToolbarFactory(std::function<QWidget*(CQuorvaneDoc* doc, QWidget* parent)> factory);
    // Forgets every registration (tests).
    void Clear();

    QWidget* Create(SectionKind kind, CQuorvaneDoc* doc, QWidget* parent) const;
    void Refresh(SectionKind kind, QWidget* window) const;
    void BeforeHide(SectionKind kind, QWidget* window) const;
    void RunSettingsDialog(QWidget* parent) const;
    void RunNamingFieldDialog(QWidget* parent, int namingMode) const;
    bool HasToolbar() const { return static_cast<bool>(m_toolbarFactory); }
    QWidget* CreateToolbar(CQuorvaneDoc* doc, QWidget* parent) const;

private:
    std::map<SectionKind, SectionHooks> m_hooks;
    std::function<void(QWidget*)> m_settingsRunner;
    std::function<void(QWidget*, int)> m_namingFieldRunner;
    std::function<QWidget*(CQuorvaneDoc*, QWidget*)> m_toolbarFactory;
};
