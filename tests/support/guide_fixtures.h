#pragma once

#include "domain/models/iptv_entry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace solvanta::test {

// The bytes as one gzip member, or split into `members` members one after another.
QByteArray gzipped(const QByteArray& bytes, int members = 1);

// A live catalog entry with the given id, name and tvg-id.
IptvEntry liveEntry(const QString& id, const QString& name, const QString& tvgId = {});

// An XMLTV guide of `channels` channels ("ch1" ... with display names "Channel 1" ...) and
// half-hour programmes ("Show <channel>-<n>") from `from` for `days` days, with descriptions.
QByteArray generatedXmltv(int channels, const QDateTime& from, int days);

} // namespace solvanta::test
