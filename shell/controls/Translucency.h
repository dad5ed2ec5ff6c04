#pragma once

// True when windows can be see-through: a compositor runs (X11), or the platform composes
// windows itself (Wayland). Without it a translucent window shows black where it is clear.
bool WindowTranslucencyAvailable();
