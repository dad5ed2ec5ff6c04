#pragma once

class CQuorvaneDoc;

// Asks the toolbar of the document, when it has one, to refresh its pending-approval badge.
void RefreshWaitBadgeOf(CQuorvaneDoc* doc);
