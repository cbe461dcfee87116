#pragma once

#include <QString>
#include <stdexcept>

namespace solvanta {

// Every failure the application passes up is one of these. The kind tells callers how to react;
// `message` is the text a caller may show or match on; `detail` carries the path or address.
class AppError : public std::runtime_error {
public:
    enum class Kind { Format, FileSystem, Platform, Download, Cancelled, Other };

    AppError(Kind kind, QString message, QString detail = {}, QString code = {})
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(std::move(message))
        , m_detail(std::move(detail))
        , m_code(std::move(code)) {}

    Kind kind() const noexcept { return m_kind; }
    const QString& message() const noexcept { return m_message; }
    // File path of a file-system error, address of a download error.
    const QString& detail() const noexcept { return m_detail; }
    // Error code of a platform (channel) error, such as "data_protection_failed", or the kind of
    // a download failure ("connection", "timeout") when it is known.
    const QString& code() const noexcept { return m_code; }

    static AppError format(QString message) { return {Kind::Format, std::move(message)}; }
    static AppError fileSystem(QString message, QString path = {}) {
        return {Kind::FileSystem, std::move(message), std::move(path)};
    }
    static AppError platform(QString code, QString message) {
        return {Kind::Platform, std::move(message), {}, std::move(code)};
    }
    // `code` tells kinds of transfer failure apart where a caller needs it (core/network/http_get.h).
    static AppError download(QString message, QString url, QString code = {}) {
        return {Kind::Download, std::move(message), std::move(url), std::move(code)};
    }

private:
    Kind m_kind;
    QString m_message;
    QString m_detail;
    QString m_code;
};

// Turns any exception into a message, for places that must not let one escape.
QString errorMessage(const std::exception_ptr& error);

} // namespace solvanta
