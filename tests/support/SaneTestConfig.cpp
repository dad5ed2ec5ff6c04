#include "support/SaneTestConfig.h"

#include "support/Sandbox.h"

namespace qvtest {

QString UseSaneTestBackend(int devices)
{
    const QString folder = MakeTempFolder(QStringLiteral("sane"));
    WriteFile(folder + "/dll.conf", devices > 0 ? "test\n" : "");
    WriteFile(folder + "/test.conf", QStringLiteral("number_of_devices %1\n").arg(devices).toUtf8());
    qputenv("SANE_CONFIG_DIR", folder.toUtf8());
    return folder;
}

} // namespace qvtest
