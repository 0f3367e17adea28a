#pragma once

#include <type_traits>

namespace ui {

// Enumerations whose cases are bits: a specialisation deriving from std::true_type lets their values be
// combined with | and tested with &.
template <typename E> struct IsFlagSet : std::false_type {};

template <typename E>
requires IsFlagSet<E>::value constexpr E operator|(E a, E b) {
    using U = std::underlying_type_t<E>;
    return E(U(a) | U(b));
}

template <typename E>
requires IsFlagSet<E>::value constexpr bool operator&(E a, E b) {
    using U = std::underlying_type_t<E>;
    return (U(a) & U(b)) != 0;
}

} // namespace ui
