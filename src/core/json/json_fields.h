#pragma once

#include "core/json/json_value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace solvanta::json {

// Reads the fields of one stored record strictly: an absent or null field gives the caller's
// fallback, a field of another type throws AppError (format) naming the record and the field, as
// in: Invalid playlist: "name" must be a string.
class FieldReader {
public:
    // `record` names the record in messages; both must outlive the reader.
    FieldReader(const Value& object, const char* record)
        : m_object(object)
        , m_record(record) {}

    // The field, or nullptr when it is absent or null.
    const Value* present(const char* key) const;
    // The field when present and of the type `is` tests (such as &Value::isString); nullptr when it
    // is absent or null; another type throws wrongType(key, expected).
    const Value* presentAs(const char* key, bool (Value::*is)() const noexcept, const char* expected) const;
    // Throws: Invalid <record>: "<key>" <complaint>
    [[noreturn]] void invalid(const char* key, const char* complaint) const;
    // Throws: Invalid <record>: "<key>" must be <expected>
    [[noreturn]] void wrongType(const char* key, const char* expected) const;

    // A text that must be there (null is not text).
    QString requiredText(const char* key) const;
    QString text(const char* key, const QString& fallback = {}) const;
    bool boolean(const char* key, bool fallback) const;
    // The texts of an array field, other elements skipped; empty when absent.
    QStringList textList(const char* key) const;
    // An integer within the range of int; `outOfRange` completes the message for one outside it.
    std::optional<int> integer(const char* key, const char* outOfRange) const;

private:
    const Value& m_object;
    const char* m_record;
};

} // namespace solvanta::json
