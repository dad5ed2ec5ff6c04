/*
 * Pins the account input rules and the SMS countdown button. Passwords must be 6 to 16 characters
 * from letters, digits and ._!@#$&*-. E-mail domains must be lowercase with a single label before
 * com, cn or com.cn, and info, c and cnn are refused. RemoveBlanks strips spaces only.
 */
#include "shell/account/AccountRules.h"
#include "shell/account/CSmsCountdown.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(AccountRules, PasswordRule)
{
    struct Case {
        const char* password;
        bool ok;
    } cases[] = {
        {"abc123", true},
        {"A_b.c!d@e#f$g&h*", true},
        {"a-b-c-", true},
        {"abcde", false},
        {"abcdefghijklmnopq", false},
        {"abcdefghijklmnop", true},
        {"abc 123", false},
        {"密码abcdef", false},
        {"abc123%", false},
        {"abc123+", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidPassword(QString::fromUtf8(c.password)), c.ok) << c.password;
}

TEST(AccountRules, EmailRule)
{
    struct Case {
        const char* email;
        bool ok;
    } cases[] = {
        {"li.si@example.com", true},   {"Li-Si_9.x@mail163.cn", true}, {"a@b.com.cn", true},
        {"a@mail.example.com", false}, {"a@Example.com", false},       {"a@example.c", false},
        {"a@example.info", false},     {"a@example.com.cnn", false},   {"a b@example.com", false},
        {"example.com", false},        {"a+b@example.com", false},     {"a@example.com.c", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.email)), c.ok) << c.email;
}

TEST(AccountRules, RemoveBlanksRemovesOnlySpaces)
{
    EXPECT_EQ(RemoveBlanks(QStringLiteral(" 138 0013 8000 ")), "13800138000");
    EXPECT_EQ(RemoveBlanks(QStringLiteral("a\tb")), "a\tb");
}

TEST(SmsCountdown, CountsDownToTheIdleTextWithoutGoingNegative)
{
    // A 1 ms tick runs the 120-step countdown well within the 10 s wait; the last line restores
    // the 1000 ms tick for later tests.
    CSmsCountdown::SetTickMs(1);
    QPushButton button(CSmsCountdown::IdleText());
    CSmsCountdown countdown(&button);
    QStringList shown;
    QObject::connect(&countdown, &CSmsCountdown::TextShown, [&shown](const QString& t) { shown << t; });
    countdown.Start();
    // The button is disabled and shows the 120-second label as soon as Start returns.
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), "重新发送(120s)");
    QTRY_VERIFY_WITH_TIMEOUT(!countdown.IsRunning(), 10000);
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "点击获取");
    // 120 at the click, then one label a second down to 0, then the idle text.
    ASSERT_EQ(shown.size(), 122);
    for (int i = 0; i <= 120; ++i)
        EXPECT_EQ(shown[i], CSmsCountdown::WaitText(120 - i));
    EXPECT_EQ(shown.last(), "点击获取");
    CSmsCountdown::SetTickMs(1000);
}
