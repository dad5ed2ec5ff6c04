#pragma once

#include <json/json.h>
#include <string>

// What a path handler answers.
struct StandinReply {
    int status = 200;
    std::string contentType = "text/plain;charset=UTF-8";
    std::string body;

    // The cloud protocol's answer: {"code","msg","data"} as compact UTF-8 JSON, wire-encoded.
    static StandinReply Answer(int code, const std::string& msg, const Json::Value& data = Json::Value());
    // Code 0 with the message "成功".
    static StandinReply Success(const Json::Value& data = Json::Value());
    static StandinReply Failure(int code, const std::string& msg);
    // Bytes sent as they stand (files, plain JSON of the push endpoint, update servlets).
    static StandinReply Raw(std::string bytes, std::string contentType = "application/octet-stream");
    static StandinReply NotFound();
};
