/*
 * Parses text with simdjson and copies the resulting tree into Values, which own their data and so
 * do not depend on the parser's buffers. The strict and the tolerant path differ only in how they
 * obtain the root element; both throw on an error before any conversion starts. The QString
 * overloads convert to UTF-8 first.
 */
#include "core/json/json_reader.h"

#include "core/app_error.h"
#include "core/json/json_tolerant_parse.h"

#include <simdjson.h>

namespace solvanta::json {

namespace {

simdjson::dom::parser& threadParser() {
    // A simdjson parser owns the document it parsed last, so elements taken from it are valid only
    // until the next parse on the same thread.
    thread_local simdjson::dom::parser parser;
    return parser;
}

QString fromView(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Calls itself once per nesting level; simdjson's own depth limit bounds the recursion.
Value convert(simdjson::dom::element element) {
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::ARRAY: {
        // Skipping the error check is sound in these cases because the switch has already
        // established the type.
        simdjson::dom::array source = element.get_array().value_unsafe();
        Value::Array items;
        items.reserve(source.size());
        for (simdjson::dom::element child : source) {
            items.push_back(convert(child));
        }
        return Value(std::move(items));
    }
    case element_type::OBJECT: {
        simdjson::dom::object source = element.get_object().value_unsafe();
        Value::Object members;
        members.reserve(source.size());
        for (auto field : source) {
            // Repeated names are all kept in source order, which Value::find relies on to let the
            // last one win.
            members.emplace_back(fromView(field.key), convert(field.value));
        }
        return Value(std::move(members));
    }
    case element_type::INT64:
        return Value(static_cast<qint64>(element.get_int64().value_unsafe()));
    case element_type::UINT64:
        // Larger than any qint64: JavaScript would read it as a double, so do we.
        return Value(static_cast<double>(element.get_uint64().value_unsafe()));
    case element_type::DOUBLE:
        return Value(element.get_double().value_unsafe());
    case element_type::STRING:
        return Value(fromView(element.get_string().value_unsafe()));
    case element_type::BOOL:
        return Value(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        return Value();
    }
    return Value();
}

[[noreturn]] void throwInvalid(simdjson::error_code error) {
    throw AppError::format(
        QStringLiteral("Invalid JSON: %1").arg(QString::fromUtf8(simdjson::error_message(error))));
}

} // namespace

Value parse(std::string_view utf8) {
    simdjson::dom::element root;
    // The last argument lets simdjson copy the input to a padded buffer, as a plain view promises
    // no readable bytes past its end.
    auto error = threadParser().parse(utf8.data(), utf8.size(), true).get(root);
    if (error) {
        throwInvalid(error);
    }
    return convert(root);
}

Value parseTolerant(std::string_view utf8) {
    simdjson::dom::element root;
    // Holds the repaired text, if there is one, and must stay alive until convert has finished
    // with root.
    QByteArray replaced;
    const auto error = parseTolerant(threadParser(), utf8, true, replaced, root);
    if (error) {
        throwInvalid(error);
    }
    return convert(root);
}

Value parseTolerant(const QString& text) {
    return parseTolerant(text.toUtf8());
}

Value parse(const QString& text) {
    return parse(text.toUtf8());
}

} // namespace solvanta::json
