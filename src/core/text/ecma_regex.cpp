#include "core/text/ecma_regex.h"

#include <QChar>

namespace solvanta::ecma {

namespace {

const QString whiteSpaceClass = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r "
    "\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

QRegularExpression compile(QStringView pattern, bool ignoreCase) {
    QString out;
    out.reserve(pattern.size() * 2);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            ++i;
            if (next == u's') {
                out +=
                    inClass ? whiteSpaceClass : QStringLiteral("[") + whiteSpaceClass + QStringLiteral("]");
            } else if (next == u'S' && !inClass) {
                out += QStringLiteral("[^") + whiteSpaceClass + QStringLiteral("]");
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (c == u'[' && !inClass) {
            inClass = true;
        } else if (c == u']' && inClass) {
            inClass = false;
        }
        if (ignoreCase && !inClass && isAsciiLetter(c)) {
            out += u'[';
            out += c.toLower();
            out += c.toUpper();
            out += u']';
        } else {
            out += c;
        }
    }
    QRegularExpression expression(out);
    expression.optimize();
    return expression;
}

bool isWhiteSpace(char16_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

QStringView trimmedView(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) {
        return isWhiteSpace(c.unicode()) || c.unicode() == 0x85;
    };
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

QString trimmed(const QString& text) {
    const QStringView view = trimmedView(text);
    return view.size() == text.size() ? text : view.toString();
}

bool isBlank(QStringView text) {
    for (QChar c : text) {
        if (!isWhiteSpace(c.unicode()) && c.unicode() != 0x85) {
            return false;
        }
    }
    return true;
}

} // namespace solvanta::ecma
