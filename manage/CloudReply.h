#pragma once

#include <QString>

// What a cloud request answered, handed back from a wait off the user-interface thread: its
// code (0 on success) and the server's message.
struct CloudReply {
    int code = -1;
    QString msg;
};
