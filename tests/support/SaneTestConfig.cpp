#include "support/SaneTestConfig.h"

#include "platform/scanner/SaneSession.h"
#include "support/Sandbox.h"

namespace qvtest {

QString UseSaneTestBackend(int devices)
{
    // The library reads its configuration files when it starts, so the session an earlier test
    // left ends first; but it takes the folder's name from the environment only once per process,
    // so every call rewrites the files of one folder.
    SaneSession::Instance().End();
    static const QString folder = MakeTempFolder(QStringLiteral("sane"));
    WriteFile(folder + "/dll.conf", devices > 0 ? "test\n" : "");
    WriteFile(folder + "/test.conf", QStringLiteral("number_of_devices %1\n").arg(devices).toUtf8());
    qputenv("SANE_CONFIG_DIR", folder.toUtf8());
    return folder;
}

} // namespace qvtest
