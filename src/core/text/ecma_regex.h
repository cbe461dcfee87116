#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace solvanta::ecma {

// Compiles an expression so that it behaves like an ECMAScript expression in non-Unicode mode:
// \b and \d see ASCII only, \s is the ECMAScript white-space class, and ignore-case folds ASCII
// letters only (PCRE2's caseless mode would also let "k" match the Kelvin sign).
// Written for the fixed expressions of this program: letters inside [...] classes are left as
// they are, so do not rely on ignore-case inside a class.
QRegularExpression compile(QStringView pattern, bool ignoreCase);

// The characters ECMAScript's \s matches.
bool isWhiteSpace(char16_t c);
// Trims Unicode white space and the byte-order mark from both ends.
QString trimmed(const QString& text);
// The same, as a view into `text`.
QStringView trimmedView(QStringView text);
// True when every character is white space (or the text is empty).
bool isBlank(QStringView text);

} // namespace solvanta::ecma
