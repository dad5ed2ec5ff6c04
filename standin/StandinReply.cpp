/*
 * Builds replies. Protocol answers wrap code, msg and data in a JSON object, compact it and pass
 * it through EncodeWireText, while Raw and NotFound send their bytes unchanged.
 */
#include "standin/StandinReply.h"

#include "standin/StandinWire.h"

StandinReply StandinReply::Answer(int code, const std::string& msg, const Json::Value& data)
{
    Json::Value root(Json::objectValue);
    root["code"] = code;
    root["msg"] = msg;
    root["data"] = data;
    StandinReply reply;
    reply.body = EncodeWireText(CompactJson(root));
    return reply;
}

StandinReply StandinReply::Success(const Json::Value& data)
{
    return Answer(0, "成功", data);
}

StandinReply StandinReply::Failure(int code, const std::string& msg)
{
    return Answer(code, msg);
}

StandinReply StandinReply::Raw(std::string bytes, std::string contentType)
{
    StandinReply reply;
    reply.body = std::move(bytes);
    reply.contentType = std::move(contentType);
    return reply;
}

StandinReply StandinReply::NotFound()
{
    StandinReply reply;
    // Keeps the default plain-text content type.
    reply.status = 404;
    reply.body = "not found";
    return reply;
}
