#include "AccountTestSupport.h"

#include "cloud/InternetState.h"
#include "cloud/UserInfo.h"
#include "core/config/SystemSettingInfo.h"
#include "shell/account/CSmsCountdown.h"
#include "shell/controls/OffUiCall.h"
#include "support/OffTheUiThread.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace shelltest {

void AccountTest::SetUp()
{
    StandinTest::SetUp();
    g_SystemSetting = SystemSettingInfo();
    g_CurUser = UserInfo();
    CSmsCountdown::SetTickMs(1000);
}

void AccountTest::TearDown()
{
    WaitForOffUiCalls(); // nothing the test started outlives its stand-in
    SetInternetConnectedOverride(std::nullopt);
    StandinTest::TearDown();
}

UserInfo AccountTest::SignedIn(const char* mobile)
{
    return qvtest::OffTheUiThread([this, mobile] { return SignInAs(QString::fromLatin1(mobile)); });
}

void TypeInto(QWidget& dialog, int id, const QString& text)
{
    auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
    ASSERT_TRUE(edit) << id;
    edit->clear();
    edit->insert(text);
}

void ClickButton(QWidget& dialog, int id)
{
    auto* button = dialog.findChild<QAbstractButton*>(QString::number(id));
    ASSERT_TRUE(button) << id;
    button->click();
}

} // namespace shelltest
