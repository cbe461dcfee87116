#pragma once

#include "domain/models/iptv_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace solvanta::test {

// A catalog entry of that type in a group, with a loopback address of its own.
IptvEntry entryInGroup(const QString& id, const QString& name, const QString& group, IptvContentType type);

// The ids of the entries at these rows of the list, in the rows' order.
QStringList idsAtRows(const QList<IptvEntry>& list, const std::vector<int>& rows);

} // namespace solvanta::test
