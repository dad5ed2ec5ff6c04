/*
 * Talks to the update server with curl. A form POST makes the version query, another fetches the
 * base64 release notes, and a GET streams the installer through a file replacement. Every request
 * goes through OpenTransfer, which refuses any URL but https or loopback http. The download
 * reports through a shared atomic counter, stops on a shared cancel flag, and is judged against
 * the announced megabytes by the same truncating arithmetic the progress uses.
 */
#include "shell/update/UpdateClient.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/CurlTransfer.h"
#include "cloud/InternetState.h"
#include "core/Conversions.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "shell/update/UpdateAnswer.h"
#include "shell/update/UpdateState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace {

const char kQueryPath[] = "/qv_update/servlet/velqFarrowenQuery";
const char kReleaseTextPath[] = "/qv_update/servlet/velqFarrowenGetTxt";
const char kInstallerPath[] = "/qv_update/servlet/velqFarrowenDownISO";

InstallerLauncher g_launcherOverride;

void Log(const QString& text)
{
    WriteLog(GetLogFilePath(), text);
}

bool IsAllowedUrl(const QUrl& url)
{
    // A URL without a host is refused even under https; plain http passes only when the host is
    // loopback.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https") ||
           (url.scheme() == QLatin1String("http") && IsLoopbackHost(url.host()));
}

QString UpdateUrl(const char* path)
{
    QString base = GetCloudEndpoints().updateBaseUrl;
    // Trailing slashes are dropped so the base and a path starting with "/" join without a doubled
    // slash.
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QLatin1String(path);
}

// A transfer to one servlet with what every update request shares with the cloud transfers
// (TLS checks, the extra CA file, a connect time-out and a stall limit, no proxy to loopback),
// plain http only to loopback, and no cache.
std::unique_ptr<CurlTransfer> OpenTransfer(const char* path, const char* userAgent)
{
    const QString url = UpdateUrl(path);
    if (!IsAllowedUrl(QUrl(url))) {
        Log(QStringLiteral("解析失败，该Url不正确"));
        return nullptr;
    }
    auto transfer = std::make_unique<CurlTransfer>(userAgent, GetCloudTransferLimits().stallSeconds);
    if (!transfer->IsValid())
        return nullptr;
    transfer->SetUrl(url);
    transfer->AddHeader("Cache-Control: no-cache");
    transfer->AddHeader("Pragma: no-cache");
    transfer->AddHeader("Connection: keep-alive");
    return transfer;
}

// POSTs a form body; the answer body for a 2xx status, empty otherwise.
QByteArray PostForm(const char* path, const QByteArray& body)
{
    std::unique_ptr<CurlTransfer> transfer = OpenTransfer(path, "Quorvane");
    if (!transfer)
        return {};
    transfer->AddHeader("Content-Type: application/x-www-form-urlencoded");
    transfer->SetPostBody(body.toStdString());
    QByteArray answer;
    transfer->SetReceiver([&answer](const char* data, size_t size) {
        answer.append(data, static_cast<qsizetype>(size));
        return true;
    });
    const CURLcode code = transfer->Perform();
    const long status = transfer->StatusCode();
    Log(QStringLiteral("dwStatus:%1").arg(status));
    if (code != CURLE_OK) {
        Log(QStringLiteral("SendRequest error! %1").arg(QString::fromStdString(transfer->ErrorText(code))));
        return {};
    }
    // A curl error and a non-2xx status look alike to callers: both give an empty body.
    return status >= 200 && status <= 299 ? answer : QByteArray();
}

// Megabytes as the progress counts them: whole kilobytes, over 1024.
double Megabytes(qint64 bytes)
{
    // Integer division drops the odd bytes first. For example, 12,583,935 bytes is 12288 KB and
    // 12.0 MB, while 13,631,487 bytes is 13311 KB, about 12.999 MB.
    return static_cast<double>(bytes / 1024) / 1024.0;
}

} // namespace

QStringList InstallerLauncherArgv()
{
    const QString ini = GetAppDataDir() + QStringLiteral("/UpdateLauncher.ini");
    const QStringList configured =
        QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Update/Launcher")).toStringList();
    // A missing key or an empty list falls back to xdg-open.
    return configured.isEmpty() ? QStringList{QStringLiteral("xdg-open")} : configured;
}

QString QueryUpdateVersion(const QString& version)
{
    Log(QStringLiteral("QueryUpdateVersion"));
    const QByteArray body = QByteArray("version=") +
                            QByteArray::fromStdString(CStringToGbk(QStringLiteral("setupV") + version)) +
                            QByteArray("&mome=''&format=json");
    const QString answer = QString::fromLatin1(PostForm(kQueryPath, body));
    Log(answer);
    return answer;
}

QString GetUpdateReleaseText()
{
    QByteArray base64 = PostForm(kReleaseTextPath, QByteArray());
    // The notes may arrive as base64 broken into lines, so the breaks are removed before decoding;
    // the decoded bytes are GBK text.
    base64.replace('\r', QByteArray()).replace('\n', QByteArray());
    const QString notes = GbkStdStringToCString(Base64Decode(base64.toStdString()));

    // The heading names the version: the answer's stem less its "_" and flag.
    const std::optional<UpdateAnswer> answer = ParseUpdateAnswer(QueryUpdateVersion(GetAppVersion()));
    const QString label = answer ? answer->stem.left(answer->stem.size() - 2) : QString();
    QString lines;
    SplitReleaseTextLines(QStringLiteral("   发现新版本:%1.&&&").arg(label) + notes, lines);
    return lines;
}

void SplitReleaseTextLines(const QString& text, QString& out)
{
    const QStringList parts = text.split(QStringLiteral("&&&"));
    out += parts.join(QStringLiteral("\r\n"));
}

bool MatchesAnnouncedSize(qint64 bytes, qint64 announcedMegabytes)
{
    // The truncated megabytes must equal the announcement. For 12 MB, any body from 12,582,912 up
    // to 13,631,487 bytes matches.
    return bytes > 0 && static_cast<qint64>(Megabytes(bytes)) == announcedMegabytes;
}

DownloadResult DownloadUpdateInstaller(const QString& folder, const QString& fileName,
                                       qint64 announcedMegabytes, const std::atomic<bool>* cancel,
                                       std::atomic<qint64>* received)
{
    // The name is checked before taking the lock, so a bad name returns BadName without waiting
    // for an earlier download.
    if (!IsSafeInstallerName(fileName))
        return DownloadResult::BadName;
    // A cancelled download may still be ending: the next one starts when it has.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    FileReplacement installer(QDir(folder).filePath(fileName));
    if (!QDir().mkpath(folder) || !installer.Open())
        return DownloadResult::Failed;
    QFile& part = installer.File();

    DownloadResult result = DownloadResult::Failed;
    if (std::unique_ptr<CurlTransfer> transfer = OpenTransfer(kInstallerPath, "My     Sesssion")) {
        qint64 written = 0;
        transfer->SetReceiver([&part, &written, received](const char* data, size_t size) {
            const qint64 length = static_cast<qint64>(size);
            // A short write returns false. That ends the transfer at once with a curl error, so
            // the result stays Failed.
            if (part.write(data, length) != length)
                return false; // makes curl stop with a write error
            written += length;
            // Stores the running total, not the chunk, so the dialog's timer can read a usable
            // figure at any moment.
            if (received)
                received->store(written);
            return true;
        });
        curl_easy_setopt(transfer->Handle(), CURLOPT_HTTPGET, 1L);
        transfer->AbortWhen(cancel);
        const CURLcode code = transfer->Perform();
        const long status = transfer->StatusCode();
        Log(QStringLiteral("DownloadUpdateInstaller status:%1 bytes:%2 code:%3")
                .arg(status)
                .arg(written)
                .arg(code));
        // Cancel is checked first, so a cancel that lands after the last byte still discards the
        // file. A curl error without a cancel matches no branch and stays Failed.
        if (cancel && cancel->load())
            result = DownloadResult::Cancelled;
        else if (code == CURLE_OK && status != 200)
            result = DownloadResult::HttpError;
        else if (code == CURLE_OK && !MatchesAnnouncedSize(written, announcedMegabytes))
            result = DownloadResult::SizeMismatch;
        else if (code == CURLE_OK)
            result = DownloadResult::Ok;
    }
    // Without the commit the partial file goes with the replacement.
    if (result == DownloadResult::Ok && !installer.Commit())
        result = DownloadResult::Failed;
    return result;
}

int DownloadPercent(qint64 received, qint64 announcedMegabytes)
{
    // Zero while either value is not positive, so an unknown size shows no progress.
    if (announcedMegabytes <= 0 || received <= 0)
        return 0;
    const double percent = Megabytes(received) * 100.0 / static_cast<double>(announcedMegabytes);
    // Clamped, since a body up to just under one more megabyte still matches the announced size.
    return percent >= 100.0 ? 100 : static_cast<int>(percent);
}

QString DownloadFailureText(DownloadResult result)
{
    switch (result) {
    case DownloadResult::Ok:
    case DownloadResult::Cancelled:
        return QString();
    case DownloadResult::BadName:
        return QStringLiteral("更新文件名称异常，已停止更新!");
    case DownloadResult::HttpError:
    case DownloadResult::SizeMismatch:
    case DownloadResult::Failed:
        break;
    }
    return QStringLiteral("更新文件下载失败，请检查网络后重试!");
}

void SetInstallerLauncher(InstallerLauncher launcher)
{
    g_launcherOverride = std::move(launcher);
}

bool LaunchInstaller(const QString& installerPath)
{
    if (g_launcherOverride)
        return g_launcherOverride(installerPath);
    QStringList argv = InstallerLauncherArgv();
    if (argv.isEmpty())
        return false;
    const QString program = argv.takeFirst();
    argv << installerPath;
    // The first entry is the program, and the installer path is appended as its own argument.
    // startDetached leaves the installer running after this program quits.
    return QProcess::startDetached(program, argv);
}
