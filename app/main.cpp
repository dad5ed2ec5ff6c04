// Quorvane: start-up of the process around the application object.
#include "app/ScreenRegistry.h"
#include "cloud/CloudEndpoints.h"
#include "cloud/HttpsCommonGlobals.h"
#include "core/Folders.h"
#include "core/widgets/MessageBox.h"
#include "core/widgets/QtTranslations.h"
#include "shell/CQuorvaneApp.h"

#include <QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace {

#ifdef QV_TEST_HOOKS
// Prints every message box on standard error and answers it with its first button.
void AnswerMessageBoxesOnStandardError()
{
    if (!std::getenv("QV_TEST_ANSWER_MESSAGE_BOXES"))
        return;
    SetMessageBoxHook([](const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::Icon) {
        std::fprintf(stderr, "MessageBox: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
        for (int bit = 0; bit < 32; ++bit)
            if (buttons & (1u << bit))
                return static_cast<int>(1u << bit);
        return static_cast<int>(QMessageBox::Ok);
    });
}
#endif

} // namespace

int main(int argc, char** argv)
{
    InitHttpsCommonGlobals(); // libcurl, once for the whole process
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    std::setlocale(LC_NUMERIC, "C"); // printf-style numbers keep their "."
    InstallQtChineseTranslations();
    // The service's addresses: the per-user file beside UpdateLauncher.ini, then the environment.
    SetCloudEndpoints(ReadConfiguredEndpoints(GetAppDataDir() + QStringLiteral("/CloudEndpoints.ini")));
#ifdef QV_TEST_HOOKS
    AnswerMessageBoxesOnStandardError();
#endif
    RegisterScreens();
    int result = 0;
    bool workerLeftRunning = false;
    {
        CQuorvaneApp theApp;
        result = theApp.Run();
        workerLeftRunning = theApp.WorkerLeftRunning();
    }
    if (workerLeftRunning) {
        // It may use libcurl, the application and the statics to its last step: the process ends
        // without freeing any of them.
        std::fflush(nullptr);
        std::quick_exit(result);
    }
    DestroyHttpsCommonGlobals();
    return result;
}
