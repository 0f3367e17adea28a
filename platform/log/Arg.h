#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace oslog {

// One value for a format's placeholder: a text, an integer, a real or any object (json). Made
// implicitly from each, so log calls read log(level, "x %{PUBLIC}@ %d", name, count).
class Arg {
public:
    using Value = std::variant<std::string, int64_t, double, nlohmann::json>;

    Arg(const char* text) : m_value(std::string(text ? text : "(null)")) {}
    Arg(std::string text) : m_value(std::move(text)) {}
    Arg(std::string_view text) : m_value(std::string(text)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Arg(T number) : m_value(static_cast<int64_t>(number)) {}
    Arg(bool flag) : m_value(static_cast<int64_t>(flag ? 1 : 0)) {}
    Arg(double number) : m_value(number) {}
    Arg(nlohmann::json object) : m_value(std::move(object)) {}

    const Value& value() const { return m_value; }
    bool isScalar() const { return !std::holds_alternative<std::string>(m_value) && !isObject(); }
    bool isObject() const { return std::holds_alternative<nlohmann::json>(m_value); }

    // The value as the format shows it in clear: a text as is, an object's text or JSON form.
    std::string text() const;
    // As an integer: the number itself, a text that holds one, else 0.
    int64_t integer() const;

private:
    Value m_value;
};

} // namespace oslog
