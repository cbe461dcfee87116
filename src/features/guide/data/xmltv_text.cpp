/*
 * Turns the raw bytes of XML texts into clean UTF-8 and shortens them. xmlText() copies text that
 * needs no work; otherwise one pass sends each surviving byte, literal, CDATA or decoded, through
 * a single sink that collapses white space. cutText() counts code points by their lead bytes, so a
 * cut never splits a character.
 */
#include "features/guide/data/xmltv_text.h"

namespace solvanta::guide {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// U+00E9 takes the two-byte branch: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give
// 0xA9. The caller must rule out surrogates and values above 0x10FFFF.
void appendCodePoint(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// Decodes the reference starting at raw[at] == '&'; returns the bytes it took, 0 when it is none.
qsizetype decodeReference(QByteArrayView raw, qsizetype at, QByteArray& out) {
    const qsizetype semicolon = raw.indexOf(';', at);
    // Keeps a bare ampersand from pairing with a semicolon far along in the text. The hexadecimal
    // reference for U+10FFFF, without leading zeros, has its semicolon 9 bytes on and still fits.
    if (semicolon < 0 || semicolon - at > 10) {
        return 0;
    }
    const QByteArrayView name = raw.sliced(at + 1, semicolon - at - 1);
    static constexpr struct {
        const char* name;
        char value;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& entity : named) {
        if (name == entity.name) {
            out.append(entity.value);
            return semicolon - at + 1;
        }
    }
    if (name.size() < 2 || name[0] != '#') {
        return 0;
    }
    bool ok = false;
    const uint code =
        name[1] == 'x' || name[1] == 'X' ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
    if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    appendCodePoint(out, char32_t(code));
    return semicolon - at + 1;
}

// Most texts need no decoding: no markup, no reference, no white space but single spaces inside.
bool isPlain(QByteArrayView raw) {
    if (raw.isEmpty() || raw.front() == ' ' || raw.back() == ' ') {
        return false;
    }
    char previous = 0;
    for (const char c : raw) {
        if (c == '<' || c == '&' || c == '\n' || c == '\t' || c == '\r' || (c == ' ' && previous == ' ')) {
            return false;
        }
        previous = c;
    }
    return true;
}

} // namespace

QByteArray xmlText(QByteArrayView raw) {
    if (isPlain(raw)) {
        return raw.toByteArray();
    }
    QByteArray out;
    out.reserve(raw.size());
    bool pendingSpace = false;
    auto put = [&](char c) {
        if (isSpace(c)) {
            // White space is only remembered, and only once something was written: leading runs
            // vanish, inner runs become one space, and a trailing run is never flushed.
            pendingSpace = !out.isEmpty();
            return;
        }
        if (pendingSpace) {
            out.append(' ');
            pendingSpace = false;
        }
        out.append(c);
    };
    qsizetype i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '<') {
            // Must come before the general tag case, which would drop the section's text as
            // markup. An unclosed section runs to the end of the input.
            if (raw.sliced(i).startsWith("<![CDATA[")) {
                const qsizetype end = raw.indexOf("]]>", i + 9);
                const qsizetype stop = end < 0 ? raw.size() : end;
                for (qsizetype k = i + 9; k < stop; ++k) {
                    put(raw[k]);
                }
                i = end < 0 ? raw.size() : end + 3;
                continue;
            }
            const qsizetype end = raw.indexOf('>', i);
            i = end < 0 ? raw.size() : end + 1;
            continue;
        }
        if (c == '&') {
            QByteArray decoded;
            const qsizetype taken = decodeReference(raw, i, decoded);
            if (taken > 0) {
                // Decoded characters pass through the same sink, so a referenced space collapses
                // too, while a decoded '<' is plain text and opens no tag.
                for (char d : decoded) {
                    put(d);
                }
                i += taken;
                continue;
            }
        }
        put(c);
        ++i;
    }
    return out;
}

QByteArray cutText(QByteArray utf8, qsizetype maxCharacters) {
    qsizetype characters = 0;
    qsizetype at = 0;
    while (at < utf8.size() && characters < maxCharacters) {
        ++at;
        while (at < utf8.size() && (uchar(utf8[at]) & 0xC0) == 0x80) {
            ++at;
        }
        ++characters;
    }
    if (at >= utf8.size()) {
        return utf8;
    }
    // Prefer ending at a word when one ends in the last fifth of what is kept.
    const qsizetype space = utf8.lastIndexOf(' ', at);
    // The search starts at the cut itself, so a word ending exactly there stays whole. With the
    // cut at byte 300, a space counts only beyond byte 240; otherwise the word is split.
    if (space > at - at / 5 && space > 0) {
        at = space;
    }
    utf8.truncate(at);
    while (!utf8.isEmpty() && isSpace(utf8.back())) {
        utf8.chop(1);
    }
    utf8.append("\xE2\x80\xA6");
    return utf8;
}

} // namespace solvanta::guide
