/*
 * Builds request URLs and decides whether a URL may be used. JoinCloudUrl strips every slash at
 * the join, so "a//" and "//b" give "a/b". CheckTransferUrl always accepts https, and accepts http
 * only to loopback unless the caller allows plain http.
 */
#include "cloud/CloudUrl.h"

#include "cloud/CloudEndpoints.h"
#include "cloud/InternetState.h"

#include <QUrl>

QString JoinCloudUrl(const QString& base, const QString& path)
{
    QString left = base;
    while (left.endsWith(u'/'))
        left.chop(1);
    QString right = path;
    while (right.startsWith(u'/'))
        right.remove(0, 1);
    return left + u'/' + right;
}

QString CloudUrl(const QString& path)
{
    return JoinCloudUrl(GetCloudEndpoints().cloudBaseUrl, path);
}

UrlVerdict CheckTransferUrl(const QString& url, PlainHttp plain)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty())
        return UrlVerdict::Unparsable;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return UrlVerdict::Ok;
    if (scheme != QLatin1String("http"))
        return UrlVerdict::OtherScheme;
    if (plain == PlainHttp::LoopbackOnly && !IsLoopbackHost(parsed.host()))
        return UrlVerdict::PlainNotLocal;
    return UrlVerdict::Ok;
}
