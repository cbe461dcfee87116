/*
 * Reads typed values out of one JSON object and turns each mismatch into an exception that names
 * the record and the field. The optional readers go through presentAs, which joins the null test
 * with a type test, and every complaint ends in invalid, where the exception is thrown. No call
 * changes the reader, so fields can be read in any order.
 */
#include "core/json/json_fields.h"

#include "core/app_error.h"

#include <limits>

namespace solvanta::json {

const Value* FieldReader::present(const char* key) const {
    // A record that is no object has no members, so each of its fields counts as absent here.
    const Value* value = m_object.find(QString::fromLatin1(key));
    return value && !value->isNull() ? value : nullptr;
}

void FieldReader::invalid(const char* key, const char* complaint) const {
    throw AppError::format(QStringLiteral("Invalid %1: \"%2\" %3")
                               .arg(QLatin1String(m_record), QLatin1String(key), QLatin1String(complaint)));
}

void FieldReader::wrongType(const char* key, const char* expected) const {
    // The joined text is a temporary that lives until invalid has copied it into the message.
    invalid(key, (QByteArrayLiteral("must be ") + expected).constData());
}

QString FieldReader::requiredText(const char* key) const {
    const Value* value = m_object.find(QString::fromLatin1(key));
    if (!value || !value->isString()) {
        wrongType(key, "a string");
    }
    return value->toString();
}

const Value* FieldReader::presentAs(const char* key, bool (Value::*is)() const noexcept,
                                    const char* expected) const {
    const Value* value = present(key);
    if (value && !(value->*is)()) {
        wrongType(key, expected);
    }
    return value;
}

QString FieldReader::text(const char* key, const QString& fallback) const {
    const Value* value = presentAs(key, &Value::isString, "a string");
    return value ? value->toString() : fallback;
}

bool FieldReader::boolean(const char* key, bool fallback) const {
    const Value* value = presentAs(key, &Value::isBool, "a boolean");
    return value ? value->toBool() : fallback;
}

QStringList FieldReader::textList(const char* key) const {
    const Value* value = presentAs(key, &Value::isArray, "an array");
    if (!value) {
        return {};
    }
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(value->array().size()));
    for (const Value& element : value->array()) {
        // Fetches and tests in one step: ["a", 1, "b"] gives "a" and "b".
        if (const QString* text = element.stringPtr()) {
            texts.append(*text);
        }
    }
    return texts;
}

std::optional<int> FieldReader::integer(const char* key, const char* outOfRange) const {
    const Value* value = presentAs(key, &Value::isInt, "an integer");
    if (!value) {
        return std::nullopt;
    }
    const qint64 n = value->toInt();
    // Compared while still 64 bits wide, since the cast below would turn 2147483648 into
    // -2147483648.
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        invalid(key, outOfRange);
    }
    return static_cast<int>(n);
}

} // namespace solvanta::json
