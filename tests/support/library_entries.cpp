/*
 * Builds catalog entries and reads back ids, so tests can compare filtered rows with plain
 * strings. Row numbers must lie inside the list, as they are not checked.
 */
#include "support/library_entries.h"

namespace solvanta::test {

IptvEntry entryInGroup(const QString& id, const QString& name, const QString& group, IptvContentType type) {
    IptvEntry::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.url = QStringLiteral("http://127.0.0.1:9/") + id;
    fields.group = group;
    fields.type = type;
    return IptvEntry(std::move(fields));
}

QStringList idsAtRows(const QList<IptvEntry>& list, const std::vector<int>& rows) {
    QStringList out;
    for (int r : rows) {
        out << list[r].id();
    }
    return out;
}

} // namespace solvanta::test
