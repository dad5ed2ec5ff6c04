#pragma once

#include <QString>

namespace qvtest {

// Points the scanner library at a private configuration folder (SANE_CONFIG_DIR) that loads only
// its "test" backend with `devices` devices ("test:0", "test:1"..., model "frontend-tester"); 0
// devices loads no backend at all. Ends a running session, so that the library starts again with
// it. Returns the folder (the same one for the whole process).
QString UseSaneTestBackend(int devices = 2);

} // namespace qvtest
