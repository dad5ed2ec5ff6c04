#pragma once

#include "cloud/ApiAnswer.h"

#include <QString>

// Posts body to the cloud path into answer; whenever the answer is JSON, msg gets its message.
// False when the answer is not JSON.
bool SendWithMsg(const char* path, const QString& body, QString& msg, ApiAnswer& answer);
// The same, returning -1 when the answer is not JSON, otherwise its code.
int PostWithMsg(const char* path, const QString& body, QString& msg);
