/*
 * Refreshes the badge of the first CViewToolBar among the document's views. A null document, or a
 * document with no toolbar, does nothing.
 */
#include "expense/workarea/WaitBadge.h"

#include "shell/CQuorvaneDoc.h"
#include "shell/CViewToolBar.h"

void RefreshWaitBadgeOf(CQuorvaneDoc* doc)
{
    if (!doc)
        return;
    for (QWidget* view : doc->Views())
        if (auto* toolbar = qobject_cast<CViewToolBar*>(view)) {
            toolbar->RefreshWaitBadge();
            return;
        }
}
