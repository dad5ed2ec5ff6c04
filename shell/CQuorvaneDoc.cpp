#include "shell/CQuorvaneDoc.h"

CQuorvaneDoc::CQuorvaneDoc() = default;

CQuorvaneDoc::~CQuorvaneDoc() = default;

void CQuorvaneDoc::AddView(QWidget* view)
{
    if (view && !Views().contains(view))
        m_views.append(view);
}

QList<QWidget*> CQuorvaneDoc::Views() const
{
    QList<QWidget*> views;
    for (const QPointer<QWidget>& view : m_views)
        if (view)
            views.append(view.data());
    return views;
}
