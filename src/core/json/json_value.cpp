/*
 * Implements access to shared containers, member lookup and deep comparison for JSON values. A
 * value of the wrong type yields a static empty container or null, so callers get a valid
 * reference either way. Lookup by name rests on find.
 */
#include "core/json/json_value.h"

namespace solvanta::json {

namespace {
const Value::Array& emptyArray() {
    static const Value::Array empty;
    return empty;
}
const Value::Object& emptyObject() {
    static const Value::Object empty;
    return empty;
}
const Value& nullValue() {
    static const Value null;
    return null;
}
} // namespace

const Value::Array& Value::array() const {
    if (const auto* a = std::get_if<std::shared_ptr<const Array>>(&m_data)) {
        // The first dereference reaches the shared pointer, the second the container, which lives
        // as long as some Value shares it.
        return **a;
    }
    return emptyArray();
}

const Value::Object& Value::object() const {
    if (const auto* o = std::get_if<std::shared_ptr<const Object>>(&m_data)) {
        return **o;
    }
    return emptyObject();
}

const Value* Value::find(QStringView key) const {
    if (!isObject()) {
        return nullptr;
    }
    const Object& members = object();
    // Searches from the back, so {"a":1,"a":2} gives 2 for "a"; the cost grows with the number of
    // members.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->first == key) {
            return &it->second;
        }
    }
    return nullptr;
}

const Value& Value::operator[](QStringView key) const {
    const Value* found = find(key);
    return found ? *found : nullValue();
}

qsizetype Value::size() const {
    if (isArray()) {
        return static_cast<qsizetype>(array().size());
    }
    if (isObject()) {
        return static_cast<qsizetype>(object().size());
    }
    return 0;
}

bool Value::operator==(const Value& other) const {
    // Integers and reals never compare equal, even 1 and 1.0.
    if (type() != other.type()) {
        return false;
    }
    switch (type()) {
    case Type::Null:
        return true;
    case Type::Bool:
        return toBool() == other.toBool();
    case Type::Int:
        return toInt() == other.toInt();
    case Type::Double:
        return toDouble() == other.toDouble();
    case Type::String:
        return toString() == other.toString();
    case Type::Array:
        return array() == other.array();
    case Type::Object:
        // Compares member by member in order, so {"a":1,"b":2} differs from {"b":2,"a":1}.
        return object() == other.object();
    }
    return false;
}

} // namespace solvanta::json
