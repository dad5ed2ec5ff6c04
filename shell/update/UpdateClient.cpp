#include "shell/update/UpdateClient.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/HttpsCommonGlobals.h"
#include "cloud/InternetState.h"
#include "core/Conversions.h"
#include "core/Folders.h"
#include "shell/update/UpdateAnswer.h"
#include "shell/update/UpdateState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUrl>

#include <cstdio>
#include <curl/curl.h>
#include <memory>

namespace {

const char kQueryPath[] = "/qv_update/servlet/velqFarrowenQuery";
const char kReleaseTextPath[] = "/qv_update/servlet/velqFarrowenGetTxt";
const char kInstallerPath[] = "/qv_update/servlet/velqFarrowenDownISO";
constexpr long kConnectTimeoutSeconds = 30;

InstallerLauncher g_launcherOverride;

void Log(const QString& text)
{
    WriteLog(GetLogFilePath(), text);
}

bool IsAllowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return url.scheme() == QLatin1String("https") ||
           (url.scheme() == QLatin1String("http") && IsLoopbackHost(url.host()));
}

QString UpdateUrl(const char* path)
{
    QString base = GetCloudEndpoints().updateBaseUrl;
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QLatin1String(path);
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlHeaders = std::unique_ptr<curl_slist, SlistDeleter>;

size_t AppendToBuffer(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// A transfer to one servlet with the checks every update request shares: TLS peer and host
// verification always on, plain http only to loopback, no redirects, no cache.
CurlHandle OpenTransfer(const char* path, const char* userAgent, CurlHeaders& headers)
{
    const QString url = UpdateUrl(path);
    if (!IsAllowedUrl(QUrl(url))) {
        Log(QStringLiteral("解析失败，该Url不正确"));
        return nullptr;
    }
    CurlHandle curl(curl_easy_init());
    if (!curl)
        return nullptr;
    const QByteArray urlBytes = url.toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, userAgent);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    const QString caFile = GetCloudEndpoints().extraCaFile;
    if (!caFile.isEmpty()) {
        const QByteArray ca = QFile::encodeName(caFile);
        curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.constData()); // libcurl copies option strings
    }
    headers.reset(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    curl_slist_append(headers.get(), "Pragma: no-cache");
    curl_slist_append(headers.get(), "Connection: keep-alive");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    return curl;
}

long StatusOf(CURL* curl)
{
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// POSTs a form body; the answer body for a 2xx status, empty otherwise.
QByteArray PostForm(const char* path, const QByteArray& body)
{
    CurlHeaders headers;
    CurlHandle curl = OpenTransfer(path, "Quorvane", headers);
    if (!curl)
        return {};
    curl_slist_append(headers.get(), "Content-Type: application/x-www-form-urlencoded");
    QByteArray answer;
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, AppendToBuffer);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(curl.get());
    const long status = StatusOf(curl.get());
    Log(QStringLiteral("dwStatus:%1").arg(status));
    if (code != CURLE_OK) {
        Log(QStringLiteral("SendRequest error! %1").arg(QString::fromUtf8(curl_easy_strerror(code))));
        return {};
    }
    return status >= 200 && status <= 299 ? answer : QByteArray();
}

struct DownloadSink {
    QFile* file = nullptr;
    qint64 written = 0;
};

size_t WriteToFile(char* data, size_t size, size_t count, void* target)
{
    auto* sink = static_cast<DownloadSink*>(target);
    const qint64 length = static_cast<qint64>(size * count);
    if (sink->file->write(data, length) != length)
        return 0; // makes curl stop with a write error
    sink->written += length;
    return size * count;
}

int StopWhenCancelled(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return g_HttpsCommon.g_bCancelDownload.load() ? 1 : 0;
}

} // namespace

QStringList InstallerLauncherArgv()
{
    const QString ini = GetAppDataDir() + QStringLiteral("/UpdateLauncher.ini");
    const QStringList configured =
        QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Update/Launcher")).toStringList();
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

DownloadResult DownloadUpdateInstaller(const QString& folder, const QString& fileName, qint64 expectedSize)
{
    if (!IsSafeInstallerName(fileName))
        return DownloadResult::BadName;
    const QString target = QDir(folder).filePath(fileName);
    const QString partPath = target + QStringLiteral(".part");
    QFile part(partPath);
    if (!QDir().mkpath(folder) || !part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return DownloadResult::Failed;

    DownloadResult result = DownloadResult::Failed;
    CurlHeaders headers;
    if (CurlHandle curl = OpenTransfer(kInstallerPath, "My     Sesssion", headers)) {
        DownloadSink sink{&part};
        curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
        curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, StopWhenCancelled);
        curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 0L);
        const CURLcode code = curl_easy_perform(curl.get());
        const long status = StatusOf(curl.get());
        Log(QStringLiteral("DownloadUpdateInstaller status:%1 bytes:%2 code:%3")
                .arg(status)
                .arg(sink.written)
                .arg(code));
        if (g_HttpsCommon.g_bCancelDownload.load())
            result = DownloadResult::Cancelled;
        else if (code == CURLE_OK && status != 200)
            result = DownloadResult::HttpError;
        else if (code == CURLE_OK && sink.written != expectedSize)
            result = DownloadResult::SizeMismatch;
        else if (code == CURLE_OK && part.flush())
            result = DownloadResult::Ok;
    }
    part.close();
    if (result == DownloadResult::Ok &&
        std::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(target).constData()) != 0)
        result = DownloadResult::Failed;
    if (result != DownloadResult::Ok)
        QFile::remove(partPath);
    return result;
}

int DownloadPercent(qint64 received, qint64 expected)
{
    if (expected <= 0 || received <= 0)
        return 0;
    return received >= expected ? 100 : static_cast<int>(received * 100 / expected);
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
    return QProcess::startDetached(program, argv);
}
