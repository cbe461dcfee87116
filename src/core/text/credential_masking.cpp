#include "core/text/credential_masking.h"

#include <QRegularExpression>

namespace solvanta::text {

namespace {

const QRegularExpression& sourceQueryPattern() {
    static const QRegularExpression pattern(QStringLiteral("(username|user|password|pass)=([^&]*)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// The query name must start a parameter (after "?", "&" or ";"), so "superuser=1" keeps its value.
const QRegularExpression& textQueryPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("([?&;](?:username|user|password|pass)=)([^&#\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& xtreamPathPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("(/(?:live|movie|series)/)[^/?#\\s]+/[^/?#\\s]+(?=/)"));
    return pattern;
}

// Every match of `pattern` becomes its first group followed by `replacement`.
// The user information of an address ("scheme://user:password@host") is credentials as a whole.
const QRegularExpression& userInfoPattern() {
    static const QRegularExpression pattern(QStringLiteral("(://)[^/?#@\\s]+(?=@)"));
    return pattern;
}

QString replaceMatches(const QString& text, const QRegularExpression& pattern, QStringView replacement) {
    QString result;
    qsizetype copiedUpTo = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copiedUpTo, match.capturedStart(0) - copiedUpTo);
        result += match.capturedView(1);
        result += replacement;
        copiedUpTo = match.capturedEnd(0);
    }
    if (copiedUpTo == 0) {
        return text;
    }
    result += QStringView(text).mid(copiedUpTo);
    return result;
}

const QString& maskedPathSegments() {
    static const QString segments = kMaskedCredential.toString() + u'/' + kMaskedCredential.toString();
    return segments;
}

} // namespace

QString maskedSourceQuery(QStringView source) {
    static const QString replacement = u'=' + kMaskedCredential.toString();
    return replaceMatches(source.toString(), sourceQueryPattern(), replacement);
}

QString maskedPlaylistSource(QStringView source) {
    return replaceMatches(maskedSourceQuery(source), xtreamPathPattern(), maskedPathSegments());
}

QString maskedCredentials(QStringView text) {
    QString result = text.toString();
    // Cheap test first: most texts hold no address at all.
    if (!result.contains(u'=') && !result.contains(u'/')) {
        return result;
    }
    result = replaceMatches(result, userInfoPattern(), kMaskedCredential);
    result = replaceMatches(result, textQueryPattern(), kMaskedCredential);
    return replaceMatches(result, xtreamPathPattern(), maskedPathSegments());
}

} // namespace solvanta::text
