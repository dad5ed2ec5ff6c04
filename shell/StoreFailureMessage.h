#pragma once

class QString;
class QWidget;

// The error box shown when the per-user store cannot be opened or refuses a write.
void ShowStoreFailure(QWidget* parent);
// The same box with details on the lines below its text.
void ShowStoreFailure(QWidget* parent, const QString& details);
