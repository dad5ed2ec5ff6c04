#pragma once

#include <QString>

// The result code and message of one request, as a wait off the UI thread hands them back.
struct CloudReply {
    int code = -1;
    QString message;

    bool Succeeded() const { return code == 0; }
};
