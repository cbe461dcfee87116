#pragma once

#include <QString>
#include <QStringView>

namespace solvanta::text {

// Lower case as ECMAScript's String.prototype.toLowerCase gives it: the full Unicode mapping,
// so "İ" becomes "i" followed by U+0307 (the text can grow), and a capital sigma at the end of a
// word becomes the final "ς". Every place that compares, sorts, searches or keys texts without
// regard to case goes through this one function, so that they all agree.
//
// ASCII texts take a fast path; a text that has nothing to lower comes back shared, not copied.
// Lone surrogates are kept as they are.
QString lowerCased(const QString& text);
QString lowerCased(QStringView text);
// A name or search text as searches compare it: lower-cased as above, white space trimmed.
QString searchFolded(QStringView text);
// Appends the lower case of `text` to `out`.
void appendLowerCased(QString& out, QStringView text);

} // namespace solvanta::text
