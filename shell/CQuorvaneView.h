#pragma once

#include <QPointer>
#include <QWidget>

class CQuorvaneDoc;

// The main frame's one view: the top toolbar across the top eighth of the desktop work area, and
// below it the area in which the sections show their windows.
class CQuorvaneView : public QWidget {
    Q_OBJECT
public:
    CQuorvaneView(CQuorvaneDoc* doc, QWidget* parent);

    QWidget* ToolBar() const { return m_pViewToolBar; }
    QWidget* SectionArea() const { return m_sectionArea; }

    // The toolbar's height: an eighth of the desktop work area.
    static int ToolBarHeight();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_pViewToolBar;
    QWidget* m_sectionArea;
};
