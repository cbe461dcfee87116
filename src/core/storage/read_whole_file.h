#pragma once

#include <QByteArray>
#include <QString>

namespace solvanta {

// The bytes of a whole file. A file that cannot be opened or read throws AppError (file system)
// with the system's text and the path as detail.
QByteArray readWholeFile(const QString& path);

} // namespace solvanta
