/*
 * Lays out the main view as a vertical stack. The toolbar built by the section factory sits on top
 * at an eighth of the screen's work height, and below it the grid-laid section area takes all the
 * remaining stretch. The toolbar is also added to the document's views, so FindViewByClass can
 * find it.
 */
#include "shell/CQuorvaneView.h"

#include "shell/CQuorvaneDoc.h"
#include "shell/SectionFactory.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

CQuorvaneView::CQuorvaneView(CQuorvaneDoc* doc, QWidget* parent)
    : QWidget(parent), m_sectionArea(new QWidget(this))
{
    setObjectName(QStringLiteral("CQuorvaneView"));
    m_sectionArea->setObjectName(QStringLiteral("sectionArea"));
    // Every section window fills the same cell; only one is visible at a time.
    auto* sections = new QGridLayout(m_sectionArea);
    sections->setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pViewToolBar = SectionFactory::Instance().CreateToolbar(doc, this);
    if (m_pViewToolBar) {
        m_pViewToolBar->setFixedHeight(ToolBarHeight());
        layout->addWidget(m_pViewToolBar);
        if (doc)
            doc->AddView(m_pViewToolBar);
    }
    layout->addWidget(m_sectionArea, 1);
}

int CQuorvaneView::ToolBarHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, a 1024×768 area is assumed, which gives a 96-pixel toolbar. The
    // height follows the screen, not the view, and is reapplied on each resize.
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    return static_cast<int>(work.height() * 0.125);
}

void CQuorvaneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pViewToolBar)
        m_pViewToolBar->setFixedHeight(ToolBarHeight());
}
