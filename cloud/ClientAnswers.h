#pragma once

#include <string>

// Answers the client makes itself in place of a server answer, so that request operations read
// them like any answer: compact JSON, "msg" first, "code" second, UTF-8.
namespace ClientAnswers {
std::string Offline();        // -100 "网络异常,请检查当前网络！"
std::string UrlBroken();      // -101 "网络请求中断,请重试！"
std::string ConnectFailed();  // -101 "连接服务器失败,请重试！"
std::string OpenFailed();     // -101 "访问云端接口失败,请重试！"
std::string SendFailed();     // -101 "发送数据失败,请重试！"
std::string TransferBroken(); // -101 "客户端数据解析异常,请联系客服！"
} // namespace ClientAnswers
