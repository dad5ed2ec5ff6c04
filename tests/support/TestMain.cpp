// Shared main of every test binary: a private sandbox folder per process, fresh per-user folders
// per test, and a QApplication on the offscreen platform.
#include "core/ServerClock.h"
#include "core/UiThreadReport.h"
#include "core/config/SystemSettingInfo.h"
#include "support/ModalWatcher.h"
#include "support/Sandbox.h"
#include "support/TestResets.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// The language settings a test may switch to Chinese (messages, Qt's catalogues, the default
// locale), taken once the application exists and put back before every test.
class LanguageState {
public:
    LanguageState() : m_messages(std::setlocale(LC_MESSAGES, nullptr)), m_locale(QLocale())
    {
        if (qEnvironmentVariableIsSet("LANGUAGE"))
            m_language = qgetenv("LANGUAGE");
    }
    void Restore() const
    {
        std::setlocale(LC_MESSAGES, m_messages.c_str());
        if (m_language)
            qputenv("LANGUAGE", *m_language);
        else
            qunsetenv("LANGUAGE");
        QLocale::setDefault(m_locale);
        for (QTranslator* translator : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }

private:
    std::string m_messages;
    std::optional<QByteArray> m_language;
    QLocale m_locale;
};

// Keeps the tests of one process apart: each starts with empty per-user folders, empty settings
// and a server clock that has not fetched yet, and nothing a test left waiting on the event loop
// outlives it.
class TestIsolation : public ::testing::EmptyTestEventListener {
public:
    explicit TestIsolation(const LanguageState& language) : m_language(language) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_language.Restore();
        qvtest::EnterTestFolders();
        SetUiThreadTransferReporter({});
        SetServerClockCounterForTest(nullptr);
        ResetServerClockForTest();
        g_SystemSetting = SystemSettingInfo();
        PublishSystemSetting();
        qvtest::RunTestResets();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { qvtest::CancelModalWatchers(); }

    const LanguageState& m_language;
};

} // namespace

int main(int argc, char** argv)
{
    const QString sandbox = qvtest::EnterSandbox();
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const LanguageState language;
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation(language));
    const int rc = RUN_ALL_TESTS();
    if (!std::getenv("QV_KEEP_SANDBOX"))
        QDir(sandbox).removeRecursively();
    return rc;
}
