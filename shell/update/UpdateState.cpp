/*
 * Keeps what the last version query found in globals and turns a raw answer into an UpdateCheck.
 */
#include "shell/update/UpdateState.h"

#include "core/Folders.h"
#include "core/ProgramDir.h"
#include "shell/update/UpdateAnswer.h"
#include "store/StoreStartup.h"

QString g_strServerVersion;
int g_nForceUpdate = 0;

QString GetAppVersion()
{
    return QString::fromLatin1(kProgramVersion);
}

UpdateCheck ApplyUpdateAnswer(const QString& answer)
{
    g_strServerVersion.clear();
    g_strUpdateFileName.clear();
    g_strUpdateFileSize.clear();
    g_nForceUpdate = 0;
    if (answer.trimmed().isEmpty())
        return UpdateCheck::Failed;
    const std::optional<UpdateAnswer> parsed = ParseUpdateAnswer(answer);
    if (!parsed || CompareDottedVersions(parsed->version, GetAppVersion()) <= 0)
        return UpdateCheck::UpToDate;
    g_strServerVersion = parsed->version;
    g_strUpdateFileName = parsed->stem;
    g_strUpdateFileSize = QString::number(parsed->sizeMb);
    g_nForceUpdate = parsed->forced ? 1 : 0;
    return parsed->forced ? UpdateCheck::Forced : UpdateCheck::Newer;
}

bool IsUpdateAvailable()
{
    return !g_strServerVersion.isEmpty();
}
