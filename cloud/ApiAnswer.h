#pragma once

#include <QString>
#include <json/json.h>
#include <string>

// A parsed cloud answer: {"code": int, "msg": text, "data": ...}. code is -1 when the answer had
// no "code" member or was not JSON.
struct ApiAnswer {
    bool isJson = false;
    int code = -1;
    std::string msg; // UTF-8
    Json::Value root;

    const Json::Value& Data() const;
    QString Msg() const { return QString::fromUtf8(msg); }
    // Code 0 together with the message "成功".
    bool IsSuccess() const;
};

// Parses an answer text; false (and code -1) when it is not JSON, the empty text included.
bool ParseApiAnswer(const std::string& text, ApiAnswer& answer);
