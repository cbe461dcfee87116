#pragma once

#include <QString>

namespace solvanta {

// Percent-encodes a text as one part of a location, like JavaScript's encodeURIComponent: everything
// but letters, digits and - _ . ! ~ * ' ( ) is escaped ("p 1/x" -> "p%201%2Fx").
QString uriComponent(const QString& text);

} // namespace solvanta
