#pragma once

class QWidget;

// The error box shown when the per-user store cannot be opened or refuses a write.
void ShowStoreFailure(QWidget* parent);
