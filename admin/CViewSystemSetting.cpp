/*
 * Builds the modal settings dialog. The constructor creates the tab control and every page up
 * front. OnInitDialog probes the session off the UI thread and then adds tabs: scan and export
 * always, and invoice check, data push, custom field and the user page only when the probe raised
 * no forced logout. Run joins the two steps before exec. A tab switch maps the tab's text to a
 * page through a fixed table and reloads that page. Placement reads the screen area through a
 * replaceable source, so tests can fix the geometry.
 */
#include "admin/CViewSystemSetting.h"

#include "admin/feetype/CPageSysManageFeeType.h"
#include "admin/pages/CPageSysManageBillCheckSet.h"
#include "admin/pages/CPageSysManageBillInputSet.h"
#include "admin/pages/CPageSysManageCompanySet.h"
#include "admin/pages/CPageSysManageCustomField.h"
#include "admin/pages/CPageSysManageFieldExportSet.h"
#include "admin/pages/CPageSysManageScanSet.h"
#include "admin/pages/CPageSysManageUpLoadSet.h"
#include "admin/pages/CSettingsPage.h"
#include "admin/pages/CViewUserManage.h"
#include "cloud/CHttpsCommon.h"
#include "cloud/ForcedLogout.h"
#include "shell/controls/OffUiCall.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A function-local static, so the source exists on first use whatever the static initialisation
// order. An empty function means the real screen is used.
std::function<QRect()>& ScreenAreaSource()
{
    static std::function<QRect()> source;
    return source;
}

// The screen less the task bar, and less a window caption at the bottom.
QRect FullScreenClientArea()
{
    // A source set by a test is used as it is; the title-bar subtraction below is not applied to
    // it.
    if (ScreenAreaSource())
        return ScreenAreaSource()();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the area falls back to 1024x768 at the origin.
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Takes one title-bar height off the bottom; for example, 1040 available pixels less a
    // 30-pixel caption leave 1010.
    area.setHeight(area.height() - QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return area;
}

} // namespace

// The pages are owned by unique_ptr even after addTab places them in the tab widget. The
// destructor comment covers the order in which they are freed.
CViewSystemSetting::CViewSystemSetting(QWidget* parent)
    : QDialog(parent), m_tab(new QTabWidget(this)), m_pageScan(std::make_unique<CPageSysManageScanSet>()),
      m_pageExport(std::make_unique<CPageSysManageFieldExportSet>()),
      m_pageInput(std::make_unique<CPageSysManageBillInputSet>()),
      m_pageCompany(std::make_unique<CPageSysManageCompanySet>()),
      m_pageUpLoad(std::make_unique<CPageSysManageUpLoadSet>()),
      m_pageCheck(std::make_unique<CPageSysManageBillCheckSet>()),
      m_pageFeeType(std::make_unique<CPageSysManageFeeType>()),
      m_pageUsers(std::make_unique<CViewUserManage>()),
      m_pageCustomField(std::make_unique<CPageSysManageCustomField>())
{
    setWindowTitle(QStringLiteral("系统设置"));
    FillWhite(this);
    m_tab->setObjectName(QString::number(kIdTab));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_tab);
}

bool CViewSystemSetting::OnInitDialog()
{
    // The probe's answer is not looked at: only a forced logout it raised counts.
    if (!WaitOffUi(this, [] { CHttpsCommon::CheckLogin(); }))
        return false;
    // Read once, right after the probe, so a logout raised later does not change the tabs of this
    // open dialog.
    const bool sessionEnded = g_bForcedLogout.load();
    PlaceOnScreen();
    m_tab->addTab(m_pageScan.get(), QStringLiteral("扫描"));
    m_tab->addTab(m_pageExport.get(), QStringLiteral("导出"));
    if (!sessionEnded) {
        m_tab->addTab(m_pageCheck.get(), QStringLiteral("发票审核"));
        m_tab->addTab(m_pageUpLoad.get(), QStringLiteral("数据推送"));
        m_tab->addTab(m_pageCustomField.get(), QStringLiteral("自定义字段"));
        // The user page initialises before its tab is added. If it fails, OnInitDialog returns
        // false and Run never shows the dialog, although the tabs added so far stay.
        if (!m_pageUsers->OnInitDialog())
            return false;
        m_tab->addTab(m_pageUsers.get(), QStringLiteral("公司信息"));
        // Laid out only after addTab has given the page its place in the tab widget.
        m_pageUsers->LayoutControls();
    }
    // Enter presses no button of any page, not even one that has the focus.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // The first page shows what its own construction loaded.
    m_tab->setCurrentIndex(0);
    // Connected only after setCurrentIndex(0), so showing the first page triggers no reload; every
    // later switch does.
    connect(m_tab, &QTabWidget::currentChanged, this, &CViewSystemSetting::OnTcnSelchangeTab);
    return true;
}

// Members are destroyed before the QDialog base. Each page is therefore deleted by its unique_ptr,
// which takes it out of the tab widget, and the dialog's child list then deletes m_tab.
CViewSystemSetting::~CViewSystemSetting() = default;

// The dialog lives on the stack. exec runs only when OnInitDialog succeeded.
void CViewSystemSetting::Run(QWidget* parent)
{
    CViewSystemSetting dialog(parent);
    if (dialog.OnInitDialog())
        dialog.exec();
}

void CViewSystemSetting::SetScreenAreaSource(std::function<QRect()> source)
{
    // Moving in an empty function restores the real screen lookup, because FullScreenClientArea
    // tests the source for emptiness.
    ScreenAreaSource() = std::move(source);
}

void CViewSystemSetting::PlaceOnScreen()
{
    const QRect area = FullScreenClientArea();
    const int w = area.width(), h = area.height();
    // 5% margins at the sides and 10% at the top. For an area of 0,0,1920x1010 this gives x 96, y
    // 101, width 1728 and height 808.
    setGeometry(area.x() + int(0.05 * w), area.y() + int(0.1 * h), int(0.9 * w), int(0.8 * h));
    // Tabs one 25th of the tab control's height, the tab control 10 pixels inside the dialog.
    const int tabHeight = (int(0.8 * h) - 20) / 25;
    // With a dialog height of 808, the tab height is (808 - 20) / 25 = 31 pixels.
    m_tab->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { height: %1px; padding: 0 16px; }").arg(tabHeight));
}

// A linear search of a fixed table. It returns null for unknown text and for rows whose page is
// null.
CSettingsPage* CViewSystemSetting::PageToReload(const QString& tabText) const
{
    // The first row whose text matches decides; the fee-type and company pages have no reload.
    const struct {
        const char* text;
        CSettingsPage* page;
    } table[] = {
        {"扫描", m_pageScan.get()},
        {"导出", m_pageExport.get()},
        {"发票审核", m_pageCheck.get()},
        {"发票费用类型设置", nullptr},
        {"数据推送", m_pageUpLoad.get()},
        {"自定义字段", m_pageCustomField.get()},
        {"公司信息", nullptr},
    };
    for (const auto& row : table)
        if (tabText == QString::fromUtf8(row.text))
            return row.page;
    return nullptr;
}

void CViewSystemSetting::OnTcnSelchangeTab(int index)
{
    // A null page means nothing reloads. The user page's tab "公司信息" is one such case.
    if (CSettingsPage* page = PageToReload(m_tab->tabText(index)))
        page->ReloadPage();
}

// Accepting Enter and Esc here keeps them from QDialog, which would otherwise press a default
// button or reject.
void CViewSystemSetting::keyPressEvent(QKeyEvent* event)
{
    // Only the caption's close button ends the dialog.
    if (IsEnterOrEsc(event))
        event->accept();
    else
        QDialog::keyPressEvent(event);
}
