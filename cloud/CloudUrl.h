#pragma once

#include <QString>

// The URL of a request: the base address (ending in "/") and a path with or without its
// leading "/", joined with exactly one "/".
QString JoinCloudUrl(const QString& base, const QString& path);
// The same with the cloud service's configured base address.
QString CloudUrl(const QString& path);

enum class UrlVerdict {
    Ok,
    Unparsable,    // no scheme, no host, or not a URL at all
    OtherScheme,   // neither http nor https
    PlainNotLocal, // http:// to a host that is not loopback
};

enum class PlainHttp {
    LoopbackOnly, // the cloud service and its downloads
    Allowed,      // the organisation's own push endpoint
};

UrlVerdict CheckTransferUrl(const QString& url, PlainHttp plain);
