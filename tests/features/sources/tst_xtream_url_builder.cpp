/*
 * Checks how Xtream server addresses are normalised, extended into API, playlist and stream
 * addresses, and read back into credentials. Table-driven tests pair a `_data` slot with the
 * checking slot of the same name; the other slots compare fixed inputs directly. Addresses are
 * compared as text from uriText, so the escaping and the `?` or `#` of an empty query or fragment
 * count as part of the result. The slots share no state and need no order.
 */
#include "core/app_error.h"
#include "features/sources/xtream_url_builder.h"

#include <QTest>

using namespace solvanta;

// Lets a table column hold an optional credentials value and QFETCH read it back by type. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<XtreamCredentials>)

class TestXtreamUrlBuilder : public QObject {
    Q_OBJECT

private slots:
    void baseAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("base");
        QTest::newRow("host and port") << "http://h.example:8080"
                                       << "http://h.example:8080?#";
        // Outer blanks and the closing slash both go, so this row ends at the same base as the one
        // above.
        QTest::newRow("trailing slash") << " http://h.example:8080/ "
                                        << "http://h.example:8080?#";
        QTest::newRow("get.php dropped") << "http://h:80/get.php?username=a&password=b"
                                         << "http://h:80?#";
        QTest::newRow("player_api in capitals") << "https://h/x/PLAYER_API.PHP"
                                                << "https://h/x?#";
        // Only the file name survives here; the query is dropped even when the last path segment
        // is not a known script.
        QTest::newRow("other file kept") << "http://h/list.m3u?type=m3u_plus"
                                         << "http://h/list.m3u?#";
        QTest::newRow("fragment dropped") << "http://h/a#frag"
                                          << "http://h/a?#";
        QTest::newRow("user info kept") << "http://me@h:1/"
                                        << "http://me@h:1?#";
        QTest::newRow("encoded segment") << "http://h/a%20b/get.php"
                                         << "http://h/a%20b?#";
    }
    void baseAddress() {
        QFETCH(QString, address);
        QFETCH(QString, base);
        QCOMPARE(uriText(xtreamBaseUri(address)), base);
    }

    void malformedBaseAddressIsAnError() {
        // The port is beyond 65535 and, below, `%zz` is no valid escape. Both must throw rather
        // than yield an empty or repaired address.
        QVERIFY_THROWS_EXCEPTION(AppError, xtreamBaseUri(QStringLiteral("http://h:99999999/")));
        QVERIFY_THROWS_EXCEPTION(AppError, xtreamBaseUri(QStringLiteral("http://h/%zz")));
    }

    void playerApiAndExportAddresses() {
        // The user name loses its outer blanks, and a blank inside the password becomes `+`, as in
        // form fields.
        QCOMPARE(uriText(xtreamPlayerApiUri(QStringLiteral("http://h:8080/"), QStringLiteral(" u "),
                                            QStringLiteral("p w"), QStringLiteral("get_series"))),
                 QStringLiteral("http://h:8080/player_api.php?username=u&password=p+w&action=get_series#"));
        // Without an action argument the parameter is left out altogether; the empty action
        // further down still writes `&action=`.
        QCOMPARE(uriText(xtreamPlayerApiUri(QStringLiteral("http://h:8080/get.php"), QStringLiteral("u"),
                                            QStringLiteral("p"))),
                 QStringLiteral("http://h:8080/player_api.php?username=u&password=p#"));
        // Form-field encoding: unreserved characters stay, everything else as UTF-8 escapes.
        QCOMPARE(uriText(xtreamPlayerApiUri(QStringLiteral("http://h"), QStringLiteral("ü/&"),
                                            QStringLiteral("a+b=c%~._-"), QStringLiteral(""))),
                 QStringLiteral(
                     "http://h/player_api.php?username=%C3%BC%2F%26&password=a%2Bb%3Dc%25~._-&action=#"));
        // The password is not trimmed: ` b ` becomes `+b+`, while the user name ` a ` becomes `a`.
        QCOMPARE(uriText(xtreamM3uUriForCredentials(QStringLiteral("https://h/sub/"), QStringLiteral(" a "),
                                                    QStringLiteral(" b "))),
                 QStringLiteral("https://h/sub//get.php?username=a&password=+b+&type=m3u_plus&output=ts#"));
    }

    void credentialsFromAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<std::optional<XtreamCredentials>>("expected");
        using C = XtreamCredentials;
        QTest::newRow("export with port")
            << "http://h.tv:8080/get.php?username=a&password=b&type=m3u_plus&output=ts"
            << std::optional(C{"http://h.tv:8080?#", "a", "b"});
        QTest::newRow("player api, alternative names")
            << "http://h/player_api.php?user=%20a%20&pass=b" << std::optional(C{"http://h?#", "a", "b"});
        // The path names no known script, so `type` alone marks this as an export, whatever its
        // case. The "ordinary playlist" row has the same path without it and gives nothing.
        QTest::newRow("type in capitals, capitalised names")
            << "http://h/list.m3u?type=M3U_PLUS&Username=a&Password=b"
            << std::optional(C{"http://h/list.m3u?#", "a", "b"});
        // `+` decodes to a blank and `%2B` to a plus sign, so `+p%2Bq+` becomes ` p+q ` with both
        // outer blanks kept.
        QTest::newRow("password decoded, not trimmed")
            << "http://h/get.php?username=a&password=+p%2Bq+" << std::optional(C{"http://h?#", "a", " p+q "});
        QTest::newRow("no password") << "http://h/get.php?username=a" << std::optional<C>();
        QTest::newRow("empty password") << "http://h/get.php?username=a&password=" << std::optional<C>();
        // `+` decodes to a blank, which trimming reduces to an empty name.
        QTest::newRow("blank user") << "http://h/get.php?username=+&password=b" << std::optional<C>();
        QTest::newRow("no scheme") << "h.tv/get.php?username=a&password=b" << std::optional<C>();
        QTest::newRow("ordinary playlist") << "http://h/list.m3u?username=a&password=b" << std::optional<C>();
        QTest::newRow("not an address") << "http://[::1" << std::optional<C>();
    }
    void credentialsFromAddress() {
        QFETCH(QString, address);
        QFETCH(std::optional<XtreamCredentials>, expected);
        const auto actual = xtreamCredentialsFromUrl(address);
        // QCOMPARE leaves the function on a mismatch, so `actual` surely holds a value when the
        // fields below are read.
        QCOMPARE(actual.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(actual->baseUrl, expected->baseUrl);
            QCOMPARE(actual->username, expected->username);
            QCOMPARE(actual->password, expected->password);
        }
    }

    void streamAddresses() {
        // Path segments are escaped differently from form fields: a blank becomes `%20`, and the
        // slash in the name becomes `%2F` so that it cannot split the segment.
        const XtreamStreamUrlBuilder builder(QStringLiteral("http://h:8080/get.php"),
                                             QStringLiteral(" us/er "), QStringLiteral("p w"));
        QCOMPARE(builder.url(u"live", u"17", u"m3u8"),
                 QStringLiteral("http://h:8080/live/us%2Fer/p%20w/17.m3u8?#"));
        // An extension may bring its own dot; `.mkv` gives `5.mkv`, not `5..mkv`.
        QCOMPARE(builder.url(u"movie", u"5", u".mkv"),
                 QStringLiteral("http://h:8080/movie/us%2Fer/p%20w/5.mkv?#"));
        const XtreamStreamUrlBuilder nested(QStringLiteral("https://h/base"), QStringLiteral("u"),
                                            QStringLiteral("p"));
        QCOMPARE(nested.url(u"live", u"1", u"ts"), QStringLiteral("https://h/base/live/u/p/1.ts?#"));
    }

    void queryParameters() {
        const QUrl uri(QStringLiteral("http://h/x?a=1&b=x+y%26&a=2&c&=z"));
        // The last of several equal names wins: `a=1` is overridden by `a=2`.
        QCOMPARE(uriQueryParameter(uri, u"a"), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(uriQueryParameter(uri, u"b"), std::optional<QString>(QStringLiteral("x y&")));
        // A name without `=` counts as present with empty text, unlike `d`, which gives no value.
        QCOMPARE(uriQueryParameter(uri, u"c"), std::optional<QString>(QString()));
        QVERIFY(!uriQueryParameter(uri, u"d"));
        // The path is split before decoding, so `b%2Fc` stays one segment, and the closing slash
        // adds an empty last one. A bare `/` gives no segments at all.
        QCOMPARE(uriPathSegments(QUrl(QStringLiteral("http://h/a/b%2Fc/"))), (QStringList{"a", "b/c", ""}));
        QVERIFY(uriPathSegments(QUrl(QStringLiteral("http://h/"))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXtreamUrlBuilder)
#include "tst_xtream_url_builder.moc"
