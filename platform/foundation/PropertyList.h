#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace fnd {

// Property lists (XML or binary, through libplist) as nlohmann::json values:
//   text -> string, flag -> boolean, integer -> integer, real -> float, list -> array,
//   dictionary -> object, data -> binary without subtype,
//   date -> binary with subtype dateSubtype holding the seconds since 1970 as an 8-byte IEEE double
//           (use makeDate / dateValue rather than building it by hand); an XML file keeps whole seconds.
// null has no property-list form: such a value is refused.
class PropertyList {
public:
    static constexpr std::uint64_t dateSubtype = 0xDA;

    // Absent for anything that is not a whole, sound property list; `reason` then says why.
    static std::optional<nlohmann::json> parse(const std::string& bytes, std::string* reason = nullptr);
    static std::optional<nlohmann::json> readFile(const std::string& path, std::string* reason = nullptr);
    // An XML property list; absent when the value holds a null anywhere.
    static std::optional<std::string> toXml(const nlohmann::json& value);

    static nlohmann::json makeDate(double secondsSince1970);
    static bool isDate(const nlohmann::json& value);
    static std::optional<double> dateValue(const nlohmann::json& value);
    static nlohmann::json makeData(const std::vector<uint8_t>& bytes);
    static bool isData(const nlohmann::json& value);
};

} // namespace fnd
