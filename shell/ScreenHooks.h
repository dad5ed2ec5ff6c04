#pragma once

#include <QString>
#include <functional>

class CQuorvaneDoc;
class QWidget;

// What a screen needs of screens it cannot link to, registered at start-up (app/ScreenRegistry).

// Confirms a super administrator's new mobile number with an SMS code sent to it; true once the
// cloud service stored the number. False when cancelled or when nothing is registered.
using MobileChangeConfirmer = std::function<bool(QWidget* parent, const QString& prompt,
                                                 const QString& oldMobile, const QString& newMobile)>;
void SetMobileChangeConfirmer(MobileChangeConfirmer confirmer);
bool ConfirmMobileChange(QWidget* parent, const QString& prompt, const QString& oldMobile,
                         const QString& newMobile);

// The running application's document, or the one a test set; none outside a run.
CQuorvaneDoc* ActiveDocument();
void SetActiveDocumentOverride(CQuorvaneDoc* doc);
