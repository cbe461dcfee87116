#pragma once

#include <QList>
#include <QString>

namespace solvanta {

struct HttpHeader {
    QString name; // lower case
    QString value;

    bool operator==(const HttpHeader&) const = default;
};

// The request headers of every stream request (the reachability probe and the media opened in
// the player), in the order they are sent: "user-agent", "accept", "connection", and "referer"
// with the address's origin when the address is http or https with a host.
QList<HttpHeader> streamHttpHeaders(const QString& url);

} // namespace solvanta
