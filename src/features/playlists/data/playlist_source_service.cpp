#include "features/playlists/data/playlist_source_service.h"

#include "core/app_error.h"
#include "core/channels/method_channel.h"
#include "core/json/json_reader.h"
#include "core/json/json_tolerant_parse.h"
#include "core/utf8.h"
#include "core/worker.h"
#include "features/playlists/data/source_text_check.h"
#include "features/sources/m3u_playlist_download.h"
#include "features/sources/m3u_playlist_file.h"
#include "features/sources/playlist_address_scheme.h"
#include "features/sources/xtream_url_builder.h"

#include <QStringDecoder>

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>

namespace solvanta {

const QString PlaylistSourceService::fileDialogChannel = QStringLiteral("solvanta/file_dialog");
const QString PlaylistSourceService::openM3uFileMethod = QStringLiteral("openM3uFile");

namespace {

using Limits = PlaylistSourceService::Limits;

const QString kIncompleteServer = QStringLiteral("Bitte eine vollstaendige Server-URL eingeben.");
const QString kMissingCredentials = QStringLiteral("Benutzername und Passwort werden benoetigt.");
const QString kLoginRejected = QStringLiteral("Anmeldung abgelehnt. Zugangsdaten pruefen.");
const QString kIncompleteAddress = QStringLiteral("Bitte eine vollstaendige HTTP- oder HTTPS-URL eingeben.");
const QString kFileNotFound = QStringLiteral("Die ausgewaehlte Datei wurde nicht gefunden.");
const QString kNotRegularFile =
    QStringLiteral("Die ausgewaehlte Datei ist keine normale Datei (Ordner, Geraet oder FIFO).");
const QString kFileNotUtf8 =
    QStringLiteral("Die ausgewaehlte Datei ist kein UTF-8-Text. Bitte die Playlist als UTF-8 speichern.");
const QString kUnreadableAnswer = QStringLiteral(
    "Der Server hat keine lesbare Xtream-Antwort geliefert. Pruefe Server-URL, Benutzername und Passwort.");

// Documents up to this size reuse the worker's parser; a larger one gets a parser of its own, so a
// 50 MB list does not keep its memory on the worker for the rest of the run.
constexpr size_t kReusedParserCapacity = 16 * 1024 * 1024;

// The result for a failure that escaped a test, by its kind.
PlaylistTestResult resultForFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& error) {
        if (error.kind() == AppError::Kind::Download) {
            if (error.code() == kConnectionFailureCode) {
                return PlaylistTestResult::failure(QStringLiteral("Server nicht erreichbar."));
            }
            if (error.code() == kTimeoutCode) {
                return PlaylistTestResult::failure(
                    QStringLiteral("Zeitueberschreitung beim Verbindungsaufbau."));
            }
            return PlaylistTestResult::failure(QStringLiteral("Serverfehler: ") + error.message());
        }
        if (error.kind() == AppError::Kind::Format) {
            return PlaylistTestResult::failure(kUnreadableAnswer);
        }
        return PlaylistTestResult::failure(QStringLiteral("Quelle konnte nicht geprueft werden: ") +
                                           error.message());
    } catch (...) {
        return PlaylistTestResult::failure(QStringLiteral("Quelle konnte nicht geprueft werden: ") +
                                           errorMessage(failure));
    }
}

// An address with a scheme and a host, parsed as typed.
std::optional<QUrl> completeAddress(const QString& address) {
    const auto uri = parseUriLenient(address);
    if (!uri || uri->scheme().isEmpty() || uri->host().isEmpty()) {
        return std::nullopt;
    }
    return uri;
}

int total(const PlaylistContentCounts& counts) {
    return counts.live + counts.movies + counts.series;
}

// One attempt of the quick download: the beginning of the body, cut at the size and time limits or
// as soon as a complete HLS header has arrived.
QCoro::Task<QByteArray> readPlaylistStart(QUrl uri, M3uDownloadProfile profile, Limits limits) {
    auto detector = std::make_shared<source_check::HlsHeaderDetector>();
    HttpBodyCut cut;
    cut.maxBytes = limits.maxBytes;
    cut.maxTime = limits.readBudget;
    cut.enough = [detector](const QByteArray& received) {
        return detector->feed(received);
    };
    co_return co_await httpGetCut(std::move(uri), m3uRequestHeaders(profile), limits.attempt, std::move(cut));
}

// The same candidates, profiles and final failure as the import's download.
QCoro::Task<QByteArray> downloadM3uStart(QUrl uri, Limits limits) {
    M3uAttempt attempt = [limits](QUrl candidate, M3uDownloadProfile profile) {
        return readPlaylistStart(std::move(candidate), std::move(profile), limits);
    };
    co_return co_await tryM3uCandidates(std::move(uri), std::move(attempt));
}

QCoro::Task<PlaylistTestResult> judgeOnWorker(QByteArray bytes) {
    auto judge = [bytes = std::move(bytes)] {
        return source_check::judgeM3uText(utf8::decodeLenient(bytes));
    };
    co_return co_await runOnWorker(std::move(judge));
}

// The number of elements of a JSON array; 0 for any other JSON value. Invalid JSON is a format error;
// a value only a JavaScript reader holds (1e400, a lone surrogate escape) is no reason to fail.
int countJsonArray(const QByteArray& utf8) {
    thread_local simdjson::dom::parser reused;
    std::unique_ptr<simdjson::dom::parser> own;
    simdjson::dom::parser* parser = &reused;
    if (size_t(utf8.size()) > kReusedParserCapacity) {
        own = std::make_unique<simdjson::dom::parser>();
        parser = own.get();
    }
    simdjson::dom::element document;
    QByteArray replaced;
    if (json::parseTolerant(*parser, std::string_view(utf8.constData(), size_t(utf8.size())), true, replaced,
                            document) != simdjson::SUCCESS) {
        throw AppError::format(QStringLiteral("Invalid JSON"));
    }
    simdjson::dom::array array;
    if (document.get_array().get(array) != simdjson::SUCCESS) {
        return 0;
    }
    return int(std::min<size_t>(array.size(), size_t(std::numeric_limits<int>::max())));
}

// The answer decoded on a worker: the UI thread never touches the bytes of an answer.
QCoro::Task<json::Value> decodeOnWorker(QByteArray bytes) {
    auto decode = [bytes = std::move(bytes)] {
        return json::parseTolerant(bytes);
    };
    co_return co_await runOnWorker(std::move(decode));
}

// The login answer, trimmed; none when nothing but white space came.
QCoro::Task<std::optional<json::Value>> decodeLoginOnWorker(QByteArray bytes) {
    auto decode = [bytes = std::move(bytes)]() -> std::optional<json::Value> {
        const QString text = utf8::decodeStrict(bytes).trimmed();
        if (text.isEmpty()) {
            return std::nullopt;
        }
        return json::parseTolerant(text);
    };
    co_return co_await runOnWorker(std::move(decode));
}

bool isAccepted(const json::Value& auth) {
    return (auth.isInt() && auth.toInt() == 1) || (auth.isDouble() && auth.toDouble() == 1.0) ||
           (auth.isString() && auth.toString() == u"1");
}

QCoro::Task<PlaylistContentCounts> countXtreamContent(QString server, QString username, QString password,
                                                      Limits limits) {
    const XtreamHttpClient client(limits.xtream);
    int counts[3] = {0, 0, 0};
    const QString actions[3] = {QStringLiteral("get_live_streams"), QStringLiteral("get_vod_streams"),
                                QStringLiteral("get_series")};
    for (int i = 0; i < 3; ++i) {
        // Counted from the bytes on a worker: a list of tens of megabytes is never decoded to a text.
        QByteArray bytes =
            co_await client.downloadBytes(xtreamPlayerApiUri(server, username, password, actions[i]));
        auto count = [bytes = std::move(bytes)] {
            return countJsonArray(bytes);
        };
        counts[i] = co_await runOnWorker(std::move(count));
    }
    co_return PlaylistContentCounts{counts[0], counts[1], counts[2]};
}

QCoro::Task<PlaylistTestResult> testXtreamM3u(QString server, QString username, QString password,
                                              Limits limits) {
    const QUrl uri = xtreamM3uUriForCredentials(server, username, password);
    const PlaylistTestResult judged = co_await judgeOnWorker(co_await downloadM3uStart(uri, limits));
    if (!judged.success) {
        co_return judged;
    }
    co_return PlaylistTestResult{
        true, QStringLiteral("Xtream-M3U erfolgreich: %1 Inhalte gefunden.").arg(judged.channelCount),
        judged.channelCount, judged.contentCounts, std::nullopt};
}

// The login through the player API; none when the account is to be read through its M3U export.
QCoro::Task<std::optional<PlaylistTestResult>> loginXtream(QString server, QString username, QString password,
                                                           Limits limits) {
    const XtreamHttpClient client(limits.xtream);
    const std::optional<json::Value> decoded = co_await decodeLoginOnWorker(
        co_await client.downloadBytes(xtreamPlayerApiUri(server, username, password)));
    if (!decoded) {
        co_return std::nullopt;
    }
    const json::Value& answer = *decoded;
    if (!answer.isObject()) {
        throw AppError::format(QStringLiteral("Xtream answer is no object"));
    }
    const json::Value* userInfo = answer.find(u"user_info");
    if (userInfo == nullptr || !userInfo->isObject() || !isAccepted((*userInfo)[u"auth"])) {
        co_return PlaylistTestResult::failure(kLoginRejected);
    }
    const PlaylistContentCounts counts = co_await countXtreamContent(server, username, password, limits);
    const int count = total(counts);
    const QString message =
        count == 0
            ? QStringLiteral("Xtream-Zugang erfolgreich, aber keine Inhalte gefunden.")
            : QStringLiteral("Xtream-Zugang erfolgreich: ") + source_check::formatCounts(counts) + u'.';
    co_return PlaylistTestResult{true, message, count, counts, source_check::expiryFromUserInfo(*userInfo)};
}

QCoro::Task<PlaylistTestResult> testXtream(QString server, QString username, QString password,
                                           Limits limits) {
    if (!completeAddress(server)) {
        co_return PlaylistTestResult::failure(kIncompleteServer);
    }
    if (username.trimmed().isEmpty() || password.isEmpty()) {
        co_return PlaylistTestResult::failure(kMissingCredentials);
    }
    std::optional<PlaylistTestResult> login;
    try {
        login = co_await loginXtream(server, username, password, limits);
    } catch (const AppError& error) {
        // Time-outs and connection failures are download errors too; the export may still answer.
        if (error.kind() != AppError::Kind::Download && error.kind() != AppError::Kind::Format) {
            throw;
        }
    }
    if (login) {
        co_return std::move(*login);
    }
    co_return co_await testXtreamM3u(server, username, password, limits);
}

QCoro::Task<std::optional<DateTime>> loadXtreamExpiry(QString server, QString username, QString password,
                                                      XtreamHttpClient::Limits limits) {
    try {
        const json::Value answer = co_await decodeOnWorker(
            co_await XtreamHttpClient(limits).downloadBytes(xtreamPlayerApiUri(server, username, password)));
        if (answer.isObject()) {
            if (const json::Value* userInfo = answer.find(u"user_info"); userInfo && userInfo->isObject()) {
                co_return source_check::expiryFromUserInfo(*userInfo);
            }
        }
    } catch (...) {
        // An account whose expiry cannot be read simply shows none.
    }
    co_return std::nullopt;
}

QCoro::Task<PlaylistTestResult> testM3uUrl(QString address, Limits limits) {
    const auto uri = completeAddress(address);
    // Only web addresses: a file: address would read the disk or, on Windows, a network share.
    if (!uri || !isPlaylistAddressScheme(*uri)) {
        co_return PlaylistTestResult::failure(kIncompleteAddress);
    }
    const auto credentials = xtreamCredentialsFromUrl(address);
    if (credentials) {
        PlaylistTestResult viaXtream =
            co_await testXtream(credentials->baseUrl, credentials->username, credentials->password, limits);
        if (viaXtream.success && total(viaXtream.contentCounts) > 0) {
            co_return viaXtream;
        }
    }
    PlaylistTestResult result = co_await judgeOnWorker(co_await downloadM3uStart(*uri, limits));
    if (credentials && result.success) {
        result.expiresAt = co_await loadXtreamExpiry(credentials->baseUrl, credentials->username,
                                                     credentials->password, limits.xtream);
    }
    co_return result;
}

// Appends to `text` the characters of `carry` and `block` that are complete; an unfinished last
// character waits in `carry` for the next block. False at the first byte that is not UTF-8.
bool appendStrictUtf8(QString& text, QByteArray& carry, QByteArrayView block) {
    carry.append(block);
    const auto* bytes = reinterpret_cast<const unsigned char*>(carry.constData());
    const qsizetype n = carry.size();
    qsizetype complete = n;
    for (qsizetype i = n - 1; i >= 0 && i >= n - 3; --i) {
        if ((bytes[i] & 0xC0) == 0x80) {
            continue; // a continuation byte: its lead byte lies before
        }
        const int length = bytes[i] < 0xC0 ? 1 : bytes[i] < 0xE0 ? 2 : bytes[i] < 0xF0 ? 3 : 4;
        if (i + length > n) {
            complete = i;
        }
        break;
    }
    const QByteArrayView whole(carry.constData(), complete);
    if (!utf8::isValid(whole)) {
        return false;
    }
    // Each call decodes from a fresh start: a byte-order mark stays a character, as in one decode.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text += decoder.decode(whole);
    carry.remove(0, complete);
    return true;
}

// Read in blocks and checked as it comes, so a binary file fails at its first byte that is no
// UTF-8 and a huge one at its size, before anything is read.
PlaylistTestResult judgeFile(const QString& path, qint64 maxBytes) {
    try {
        M3uPlaylistFile file(path, maxBytes);
        QString text;
        QByteArray carry;
        for (;;) {
            const QByteArrayView block = file.readBlock();
            if (block.isEmpty()) {
                break;
            }
            if (!appendStrictUtf8(text, carry, block)) {
                return PlaylistTestResult::failure(kFileNotUtf8);
            }
        }
        if (!carry.isEmpty()) {
            return PlaylistTestResult::failure(kFileNotUtf8); // ends inside a character
        }
        return source_check::judgeM3uText(text);
    } catch (const AppError& error) {
        if (error.code() == kFileMissingCode) {
            return PlaylistTestResult::failure(kFileNotFound);
        }
        if (error.code() == kFileNotRegularCode) {
            return PlaylistTestResult::failure(kNotRegularFile);
        }
        if (error.code() == kFileTooLargeCode) {
            return PlaylistTestResult::failure(
                QStringLiteral("Die ausgewaehlte Datei ist zu gross (mehr als %1).")
                    .arg(byteSizeText(maxBytes)));
        }
        throw;
    }
}

QCoro::Task<PlaylistTestResult> testFile(QString path, qint64 maxBytes) {
    auto judge = [path, maxBytes] {
        return judgeFile(path, maxBytes);
    };
    co_return co_await runOnWorker(std::move(judge));
}

QCoro::Task<PlaylistTestResult> testSource(PlaylistType type, QString source, QString username,
                                           QString password, Limits limits) {
    std::exception_ptr failure;
    try {
        switch (type) {
        case PlaylistType::xtream:
            co_return co_await testXtream(std::move(source), std::move(username), std::move(password),
                                          limits);
        case PlaylistType::m3uFile:
            co_return co_await testFile(std::move(source), limits.maxFileBytes);
        case PlaylistType::m3uUrl:
            co_return co_await testM3uUrl(std::move(source), limits);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        failure = std::make_exception_ptr(AppError(AppError::Kind::Other, QStringLiteral("Unknown type")));
    }
    co_return resultForFailure(failure);
}

QCoro::Task<std::optional<DateTime>> expiryFor(Playlist playlist, XtreamHttpClient::Limits limits) {
    if (playlist.type() == PlaylistType::xtream) {
        co_return co_await loadXtreamExpiry(playlist.source(), playlist.username(), playlist.password(),
                                            limits);
    }
    if (const auto credentials = xtreamCredentialsFromUrl(playlist.source())) {
        co_return co_await loadXtreamExpiry(credentials->baseUrl, credentials->username,
                                            credentials->password, limits);
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<PlaylistTestResult> PlaylistSourceService::test(PlaylistType type, QString source,
                                                            QString username, QString password) const {
    return testSource(type, std::move(source), std::move(username), std::move(password), m_limits);
}

QCoro::Task<std::optional<DateTime>> PlaylistSourceService::loadExpiryForPlaylist(Playlist playlist) const {
    return expiryFor(std::move(playlist), m_limits.xtream);
}

QCoro::Task<std::optional<QString>> PlaylistSourceService::chooseM3uFile() {
    const QVariant reply = co_await channels::invokeMethod(fileDialogChannel, openM3uFileMethod, QVariant());
    const QString path = reply.toString().trimmed();
    if (path.isEmpty()) {
        co_return std::nullopt;
    }
    co_return path;
}

} // namespace solvanta
