/*
 * Parses a cloud answer's text and reads its code, message and data members.
 */
#include "cloud/ApiAnswer.h"

#include "cloud/CloudResultCode.h"
#include "core/JsonAccess.h"

const Json::Value& ApiAnswer::Data() const
{
    static const Json::Value null;
    // find takes begin and end pointers. A root that is not an object, or one without "data",
    // yields a static null value, so callers still get a reference.
    const Json::Value* data = root.isObject() ? root.find("data", "data" + 4) : nullptr;
    return data ? *data : null;
}

bool ApiAnswer::IsSuccess() const
{
    return code == CloudResultCode::Success && IsSuccessMsg(msg);
}

bool ParseApiAnswer(const std::string& text, ApiAnswer& answer)
{
    // Resetting first leaves isJson false and code -1 when parsing fails. A JSON answer without a
    // "code" member gets NotJson instead.
    answer = ApiAnswer();
    if (!JsonParseString(text, answer.root))
        return false;
    answer.isJson = true;
    answer.code =
        JsonHasMember(answer.root, "code") ? JsonGetInt(answer.root, "code") : CloudResultCode::NotJson;
    answer.msg = JsonGetStdString(answer.root, "msg");
    return true;
}
