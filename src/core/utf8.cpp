#include "core/utf8.h"

#include "core/app_error.h"

#include <QStringDecoder>

#include <simdjson.h>

namespace solvanta::utf8 {

QString decodeStrict(const QByteArray& bytes) {
    // A leading byte-order mark is kept as U+FEFF: readers decide what it means.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        throw AppError::format(QStringLiteral("Invalid UTF-8"));
    }
    return text;
}

QString decodeLenient(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool isValid(QByteArrayView bytes) noexcept {
    // Vectorised: a catalog-sized download is checked in a few milliseconds.
    return simdjson::validate_utf8(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void checkStrict(const QByteArray& bytes) {
    if (!isValid(bytes)) {
        throw AppError::format(QStringLiteral("Invalid UTF-8"));
    }
}

} // namespace solvanta::utf8
