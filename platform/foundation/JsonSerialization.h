#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace fnd {

// A value, or the description of why there is none.
template <typename T> class JsonResult {
public:
    static JsonResult success(T value) { return JsonResult(std::move(value)); }
    static JsonResult failure(std::string description) { return JsonResult(Failure{std::move(description)}); }

    bool ok() const { return std::holds_alternative<T>(m_value); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<T>(m_value); }
    T&& value() && { return std::get<T>(std::move(m_value)); }
    const T* operator->() const { return &std::get<T>(m_value); }
    const T& operator*() const { return std::get<T>(m_value); }
    // Empty on success.
    std::string errorDescription() const { return ok() ? std::string() : std::get<Failure>(m_value).text; }

private:
    struct Failure {
        std::string text;
    };
    explicit JsonResult(T value) : m_value(std::move(value)) {}
    explicit JsonResult(Failure failure) : m_value(std::move(failure)) {}
    std::variant<T, Failure> m_value;
};

// Reading JSON text (UTF-8, RFC 8259) into values, and decoding values into types. Never throws.
class JsonSerialization {
public:
    static JsonResult<nlohmann::json> parse(std::string_view text);
    static JsonResult<nlohmann::json> parse(std::span<const std::uint8_t> bytes);
    static std::string serialize(const nlohmann::json& value);

    // A T from the value through its nlohmann from_json; a missing key or a wrong type gives a
    // description naming what was wrong.
    template <typename T> static JsonResult<T> decode(const nlohmann::json& value) {
        try {
            return JsonResult<T>::success(value.get<T>());
        } catch (const nlohmann::json::exception& e) {
            return JsonResult<T>::failure(describe(e));
        } catch (const std::exception& e) {
            return JsonResult<T>::failure(e.what());
        }
    }
    // Parses, then decodes.
    template <typename T> static JsonResult<T> decodeFromData(std::span<const std::uint8_t> bytes) {
        auto parsed = parse(bytes);
        if (!parsed)
            return JsonResult<T>::failure(parsed.errorDescription());
        return decode<T>(*parsed);
    }

private:
    static std::string describe(const nlohmann::json::exception& e);
};

} // namespace fnd
