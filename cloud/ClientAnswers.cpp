/*
 * Builds the answers the client makes for itself. Each function passes a fixed message and a
 * result code to Make, which writes compact JSON with "msg" before "code".
 */
#include "cloud/ClientAnswers.h"

#include "cloud/CloudResultCode.h"

namespace {
// msg goes in unescaped, so a message must hold no double quote or backslash. For example, code
// -101 ends the text with ,"code":-101}.
std::string Make(const char* msg, int code)
{
    return std::string("{\"msg\":\"") + msg + "\",\"code\":" + std::to_string(code) + "}";
}
} // namespace

namespace ClientAnswers {
std::string Offline()
{
    return Make("网络异常,请检查当前网络！", CloudResultCode::Offline);
}
std::string UrlBroken()
{
    return Make("网络请求中断,请重试！", CloudResultCode::TransportFailed);
}
std::string ConnectFailed()
{
    return Make("连接服务器失败,请重试！", CloudResultCode::TransportFailed);
}
std::string OpenFailed()
{
    return Make("访问云端接口失败,请重试！", CloudResultCode::TransportFailed);
}
std::string SendFailed()
{
    return Make("发送数据失败,请重试！", CloudResultCode::TransportFailed);
}
std::string TransferBroken()
{
    return Make("客户端数据解析异常,请联系客服！", CloudResultCode::TransportFailed);
}
} // namespace ClientAnswers
