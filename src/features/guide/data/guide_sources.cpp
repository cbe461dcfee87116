/*
 * Works out where a playlist's guide lies and reads those places into one guide. guideAddresses
 * picks the addresses by rule and goes to the network or disk only when it has to look at an M3U
 * header itself. readGuides takes such a list and feeds every address into one shared XmltvReader,
 * web guides downloaded whole before parsing, local files in blocks. Each worker is awaited before
 * the next step, so the reader is used by one thread at a time. Every address ends with
 * endDocument or abandonDocument before the next one begins.
 */
#include "features/guide/data/guide_sources.h"

#include "core/app_error.h"
#include "core/text/credential_masking.h"
#include "core/worker.h"
#include "features/catalog/data/m3u_playlist_parser.h"
#include "features/sources/xtream_url_builder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <exception>
#include <optional>

namespace solvanta::guide {

namespace {

constexpr qint64 kFileBlockBytes = 1024 * 1024;

// Decides between download and file access: whatever is not http or https, an ftp address
// included, is opened as a local file.
bool isWebAddress(const QString& address) {
    const QString scheme = QUrl(address.trimmed()).scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QString localPath(const QString& address) {
    const QUrl url(address.trimmed());
    return url.isLocalFile() ? url.toLocalFile() : address.trimmed();
}

// Without a line break all of the bytes count as the line; trimming also takes off the "\r" of a
// Windows line end.
QString firstLine(const QByteArray& bytes) {
    qsizetype end = bytes.indexOf('\n');
    if (end < 0) {
        end = bytes.size();
    }
    return QString::fromUtf8(bytes.first(end)).trimmed();
}

// The guide addresses named in the playlist's first line. A file that does not open or a download
// that fails with an AppError leaves `head` empty, which ends in an empty list rather than an
// error.
QCoro::Task<QStringList> headerAddressesOf(Playlist playlist, GuideReadLimits limits) {
    QByteArray head;
    try {
        if (playlist.type() == PlaylistType::m3uFile) {
            QFile file(playlist.source());
            if (file.open(QIODevice::ReadOnly)) {
                head = file.read(limits.header.maxBodyBytes);
            }
        } else if (isWebAddress(playlist.source())) {
            HttpBodyCut cut{.maxBytes = qsizetype(limits.header.maxBodyBytes),
                            .maxTime = limits.header.head,
                            .enough = [](const QByteArray& received) {
                                // The first line is all that is used, so the transfer can end as
                                // soon as one line break has arrived.
                                return received.contains('\n');
                            }};
            HttpHeaderList noHeaders;
            head = co_await httpGetCut(QUrl(playlist.source().trimmed()), std::move(noHeaders), limits.header,
                                       std::move(cut));
        }
    } catch (const AppError&) {
        // Without its header the playlist may still have a guide by another rule.
    }
    co_return m3uGuideAddresses(firstLine(head));
}

// The guide's bytes from a web address, under the size cap and the total time.
QCoro::Task<QByteArray> download(QString address, GuideReadLimits limits) {
    const QUrl uri(address.trimmed());
    const qint64 cap = limits.download.maxBodyBytes;
    // One byte more than the cap is let through so that the size check below can tell a full body
    // from one that is too large: with 320 MiB, 335544320 bytes pass and 335544321 throw.
    HttpBodyCut cut{.maxBytes = qsizetype(cap + 1), .maxTime = limits.total, .enough = {}};
    QElapsedTimer timer;
    timer.start();
    HttpHeaderList noHeaders;
    QByteArray body = co_await httpGetCut(uri, std::move(noHeaders), limits.download, std::move(cut));
    if (body.size() > cap) {
        throw AppError::download(bodyTooLargeMessage(cap), address, kTooLargeCode.toString());
    }
    // The returned bytes do not show whether the time cut them short, so the clock decides; a
    // partial guide must not be parsed as if it were whole.
    if (timer.elapsed() >= limits.total.count()) {
        throw AppError::download(
            QStringLiteral("Zeitüberschreitung: der Programmführer kam nicht in %1 Sekunden an.")
                .arg(limits.total.count() / 1000),
            address, kTimeoutCode.toString());
    }
    co_return body;
}

void readFileInto(XmltvReader& reader, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw AppError::fileSystem(QStringLiteral("Die Datei des Programmführers ließ sich nicht lesen."),
                                   path);
    }
    QByteArray block(kFileBlockBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0) {
            throw AppError::fileSystem(QStringLiteral("Die Datei des Programmführers ließ sich nicht lesen."),
                                       path);
        }
        if (read == 0) {
            break;
        }
        // Only the bytes just read are passed on; behind them the block still holds older or
        // uninitialized content.
        reader.feed(QByteArrayView(block.constData(), read));
    }
}

// The failure with every address in it masked.
AppError masked(const std::exception_ptr& failure) {
    // Rethrowing is how the type behind an exception_ptr is found out. An AppError keeps its kind
    // and code, with message and detail masked; anything else becomes Kind::Other with a masked
    // message.
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& error) {
        return AppError(error.kind(), text::maskedCredentials(error.message()),
                        text::maskedCredentials(error.detail()), error.code());
    } catch (...) {
        return AppError(AppError::Kind::Other, text::maskedCredentials(errorMessage(failure)));
    }
}

} // namespace

QCoro::Task<QStringList> guideAddresses(Playlist playlist, std::optional<QStringList> headerAddresses,
                                        GuideReadLimits limits) {
    if (!playlist.epgUrl().trimmed().isEmpty()) {
        co_return QStringList{playlist.epgUrl().trimmed()};
    }
    if (playlist.type() == PlaylistType::xtream) {
        co_return QStringList{xtreamXmltvUri(playlist.source(), playlist.username(), playlist.password())
                                  .toString(QUrl::FullyEncoded)};
    }
    // Never co_await inside a conditional expression: g++ 12 mishandles its temporaries.
    QStringList header;
    // An empty list that was handed in still counts as known, so the header is fetched only when
    // there is no list at all.
    if (headerAddresses) {
        header = *headerAddresses;
    } else {
        header = co_await headerAddressesOf(playlist, limits);
    }
    if (header.isEmpty() && playlist.type() == PlaylistType::m3uUrl) {
        if (const std::optional<XtreamCredentials> account = xtreamCredentialsFromUrl(playlist.source())) {
            header.append(xtreamXmltvUri(account->baseUrl, account->username, account->password)
                              .toString(QUrl::FullyEncoded));
        }
    }
    co_return header;
}

// The parameters are taken by value because they have to live in the coroutine's frame across
// every co_await, the list being looped over among them.
QCoro::Task<std::shared_ptr<const GuideIndex>> readGuides(QStringList addresses, QList<IptvEntry> liveEntries,
                                                          QDateTime now, GuideReadLimits limits) {
    if (addresses.isEmpty()) {
        throw AppError::format(QStringLiteral("Für diese Playlist ist kein Programmführer angegeben."));
    }
    // One reader for all addresses lets channels and programmes of several guides add up. It is
    // shared so that each worker's closure holds its own reference.
    auto reader = std::make_shared<XmltvReader>(liveEntries, now, limits.xmltv);
    std::exception_ptr firstFailure;
    bool anyRead = false;
    for (const QString& address : addresses) {
        try {
            if (isWebAddress(address)) {
                QByteArray body = co_await download(address, limits);
                auto parse = [reader, body = std::move(body)] {
                    reader->feed(body);
                    reader->endDocument();
                };
                co_await runOnWorker(std::move(parse));
            } else {
                auto parse = [reader, path = localPath(address)] {
                    readFileInto(*reader, path);
                    reader->endDocument();
                };
                co_await runOnWorker(std::move(parse));
            }
            anyRead = true;
        } catch (...) {
            // Clears the half-read document so that the next address starts at a fresh prolog.
            // Programmes already taken from the failed guide stay in the result if another address
            // is read.
            reader->abandonDocument();
            if (!firstFailure) {
                firstFailure = std::current_exception();
            }
        }
    }
    // The list is not empty here, so if nothing was read, at least one failure was recorded and
    // firstFailure is set.
    if (!anyRead) {
        throw masked(firstFailure);
    }
    auto build = [reader] {
        return reader->finish();
    };
    co_return co_await runOnWorker(std::move(build));
}

} // namespace solvanta::guide
