#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace solvanta::json {

// An immutable JSON value that keeps the order of object members and tells integers from reals.
// Arrays and objects are shared, so copying a value is cheap.
class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Array, Object };
    using Array = std::vector<Value>;
    using Member = std::pair<QString, Value>;
    using Object = std::vector<Member>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b)
        : m_data(b) {}
    Value(int i)
        : m_data(static_cast<qint64>(i)) {}
    Value(qint64 i)
        : m_data(i) {}
    Value(double d)
        : m_data(d) {}
    Value(QString s)
        : m_data(std::move(s)) {}
    Value(const char* s)
        : m_data(QString::fromUtf8(s)) {}
    Value(Array a)
        : m_data(std::make_shared<const Array>(std::move(a))) {}
    Value(Object o)
        : m_data(std::make_shared<const Object>(std::move(o))) {}

    Type type() const noexcept { return static_cast<Type>(m_data.index()); }
    bool isNull() const noexcept { return type() == Type::Null; }
    bool isBool() const noexcept { return type() == Type::Bool; }
    bool isInt() const noexcept { return type() == Type::Int; }
    bool isDouble() const noexcept { return type() == Type::Double; }
    bool isNumber() const noexcept { return isInt() || isDouble(); }
    bool isString() const noexcept { return type() == Type::String; }
    bool isArray() const noexcept { return type() == Type::Array; }
    bool isObject() const noexcept { return type() == Type::Object; }

    // Accessors return the default for a value of another type; check the type first where it matters.
    bool toBool(bool fallback = false) const { return isBool() ? std::get<bool>(m_data) : fallback; }
    qint64 toInt(qint64 fallback = 0) const { return isInt() ? std::get<qint64>(m_data) : fallback; }
    double toDouble(double fallback = 0) const {
        if (isDouble()) {
            return std::get<double>(m_data);
        }
        return isInt() ? static_cast<double>(std::get<qint64>(m_data)) : fallback;
    }
    QString toString(const QString& fallback = {}) const {
        return isString() ? std::get<QString>(m_data) : fallback;
    }
    const QString* stringPtr() const { return std::get_if<QString>(&m_data); }
    const Array& array() const;
    const Object& object() const;

    // Member lookup in an object; the last member of a name wins, as in JavaScript.
    // Returns nullptr when this is no object or the member is missing.
    const Value* find(QStringView key) const;
    // The member's value, or null when missing or when this is no object.
    const Value& operator[](QStringView key) const;
    const Value& operator[](const char* key) const { return (*this)[QString::fromLatin1(key)]; }
    bool contains(QStringView key) const { return find(key) != nullptr; }
    qsizetype size() const;

    bool operator==(const Value& other) const;

private:
    std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const Array>,
                 std::shared_ptr<const Object>>
        m_data;
};

} // namespace solvanta::json
