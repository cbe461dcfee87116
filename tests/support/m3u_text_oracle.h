#pragma once

#include "features/catalog/data/catalog_import_result.h"
#include "features/catalog/data/m3u_playlist_parser.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace solvanta::test {

// The M3U rules written plainly on a decoded text: the oracle the byte parser of the import
// (parseM3uUtf8) is held to on every input, and the baseline of the import benchmark. Same
// parameters and result as parseM3uUtf8 on the text's UTF-8 bytes.
CatalogImportResult parseM3uText(QStringView text, const QString& playlistId,
                                 const std::optional<QString>& sourceUrl = std::nullopt,
                                 const QString& fallbackName = kM3uDefaultFallbackName.toString());

} // namespace solvanta::test
