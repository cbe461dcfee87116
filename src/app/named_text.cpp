/*
 * Expands the list of named texts into strings in enumerator order, so that the enum value serves
 * as the array index.
 */
#include "app/named_text.h"

#include <array>

namespace solvanta {

const char* namedTextName(NamedText text) {
    static constexpr std::array<const char*, namedTextCount> names = {
#define SOLVANTA_NAMED_TEXT_NAME(name) #name,
        SOLVANTA_NAMED_TEXTS(SOLVANTA_NAMED_TEXT_NAME)
#undef SOLVANTA_NAMED_TEXT_NAME
    };
    return names[static_cast<std::size_t>(text)];
}

} // namespace solvanta
