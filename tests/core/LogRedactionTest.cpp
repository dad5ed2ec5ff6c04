/*
 * Checks that RedactSecrets replaces the values of secret keys with *** in JSON, form data,
 * header-style lines and XML attributes, and returns any other text unchanged.
 */
#include "core/LogRedaction.h"

#include <gtest/gtest.h>

TEST(LogRedaction, MasksSecretValuesInEveryNotation)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"accessToken":"eyJhbGci.x-y","msg":"成功"})", R"({"accessToken":"***","msg":"成功"})"},
        {R"({"user":{"loginKey": "k\"ey","mobile":"13800000000"}})",
         R"({"user":{"loginKey": "***","mobile":"13800000000"}})"},
        {"mobile=MTM4&password=cGFzcw==&mome=''", "mobile=MTM4&password=***&mome=''"},
        {"cookie:sid=4f2a9; path=/", "cookie:sid=***; path=/"},
        {"accessToken: dG9rZW4= next", "accessToken: *** next"},
        {R"(<LoginInfo PassWord="secret" UserName="张三"/>)",
         R"(<LoginInfo PassWord="***" UserName="张三"/>)"},
        {R"({"data":{"flag":"s-77"},"code":0})", R"({"data":{"flag":"***"},"code":0})"},
        {"newpass=abc&mobileCode=123456&session=ff", "newpass=***&mobileCode=***&session=***"},
        {"sessionId：xyz", "sessionId：***"},
    };
    // Keys match regardless of case, an escaped quote stays inside the masked JSON value, and a
    // full-width colon works like an ASCII one; only the value is replaced, with quotes, spaces
    // and what follows kept.
    for (const auto& c : cases)
        EXPECT_EQ(RedactSecrets(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(LogRedaction, LeavesOrdinaryTextAlone)
{
    // An empty value stays empty, a secret name inside a longer word such as "tokens" or
    // "considered" is left, a value that would begin on the next line is not taken, and other
    // codes such as checkCode are left alone.
    for (const char* text : {R"({"code":-90017,"msg":"账号已登录过期，请重新登录"})",
                             R"({"checkCode":"12345678901234567890","invoiceCode":"044031900111"})",
                             "Enter GetYantoroAPIData_Pro ", R"({"accessToken":""})", "tokens are counted: 3",
                             "accessToken:\r\nAccept: */*", "considered=1"}) {
        EXPECT_EQ(RedactSecrets(QString::fromUtf8(text)).toStdString(), text);
    }
}
