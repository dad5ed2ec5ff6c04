#pragma once

class QWidget;

namespace qvtest {

// The window system's close request (the title bar's close box, Alt+F4), as it reaches window.
void RequestWindowSystemClose(QWidget* window);

} // namespace qvtest
