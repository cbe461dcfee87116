#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace solvanta::guide {

// The UTF-8 text of an XML element's content or attribute value: CDATA sections taken as they
// stand, the five named entities and numeric character references decoded (an unknown or broken
// reference stays as written), markup inside the content dropped, runs of white space made one
// space and the ends trimmed.
QByteArray xmlText(QByteArrayView raw);

// The text cut to at most `maxCharacters` code points at a word boundary where one is near, with
// "…" appended when anything was cut.
QByteArray cutText(QByteArray utf8, qsizetype maxCharacters);

} // namespace solvanta::guide
