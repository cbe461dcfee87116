#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <initializer_list>

namespace solvanta::text {

// The parts one after another in one text of exactly their length: a single allocation and no spare
// capacity, for the ids and addresses made for every entry of a catalog.
inline QString concatenated(std::initializer_list<QStringView> parts) {
    qsizetype size = 0;
    for (const QStringView part : parts) {
        size += part.size();
    }
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (const QStringView part : parts) {
        out = std::copy_n(part.data(), part.size(), out);
    }
    return text;
}

} // namespace solvanta::text
