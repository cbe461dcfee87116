#pragma once

#include <QString>

namespace solvanta {

// Makes a rename, link or removal in `directory` survive a power cut: the entry itself lives in the
// folder, so only flushing the folder makes a save that was reported as done durable. Throws
// AppError (file system) when the folder cannot be opened or flushed; a file system that cannot
// flush folders at all counts as done. Does nothing on Windows, where the rename is written through.
void syncDirectory(const QString& directory);

} // namespace solvanta
