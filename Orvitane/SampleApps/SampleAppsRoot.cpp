/*
 * Turns catalogue bytes into a SampleAppsRoot, checking the shape by hand so that each failure
 * names its place. decode parses the bytes, requires an object with an "apps" array, then reads
 * each element's id, name, optional description and runtimeUrl. The first problem returns a
 * failure, and no partial list survives. The helpers build messages worded like the platform's
 * decoding errors.
 */
#include "Orvitane/SampleApps/SampleAppsRoot.h"

#include <optional>
#include <string>

namespace {

using Result = fnd::JsonResult<std::shared_ptr<const SampleAppsRoot>>;

constexpr const char* missingPrefix = "The data couldn't be read because it is missing: ";
constexpr const char* wrongTypePrefix = "The data couldn't be read because it isn't in the correct format: ";

// "apps[1].id", or the key alone at the top level.
std::string placeOf(const std::string& where, const std::string& key) {
    // At the top level `where` is empty, so ("", "apps") gives "apps", while ("apps[1]", "id")
    // gives "apps[1].id".
    return where.empty() ? key : where + "." + key;
}

std::string missingKey(const std::string& where, const std::string& key) {
    // A missing id in the third entry gives "...because it is missing: no value for the key "id"
    // in apps[2]."
    return std::string(missingPrefix) + "no value for the key \"" + key + "\"" +
           (where.empty() ? std::string(" at the top level") : " in " + where) + ".";
}

std::string nullValue(const std::string& place, const char* expected) {
    return std::string(missingPrefix) + place + " is null where " + expected + " was expected.";
}

std::string wrongType(const std::string& place, const nlohmann::json& value, const char* expected) {
    // Picks the article from the type: "an array" and "an object", but "a number" and "a string".
    return std::string(wrongTypePrefix) + place + " is " +
           (value.is_array() || value.is_object() ? "an " : "a ") + value.type_name() + " where " + expected +
           " was expected.";
}

// The string member `key` of `object`; otherwise `failure` says why not.
std::optional<std::string> requiredString(const nlohmann::json& object, const std::string& key,
                                          const std::string& where, std::string& failure) {
    const auto it = object.find(key);
    if (it == object.end()) {
        failure = missingKey(where, key);
        return std::nullopt;
    }
    // A value that is present but null is reported as missing, not as the wrong type.
    if (it->is_null()) {
        failure = nullValue(placeOf(where, key), "a string");
        return std::nullopt;
    }
    if (!it->is_string()) {
        failure = wrongType(placeOf(where, key), *it, "a string");
        return std::nullopt;
    }
    // `failure` is written only on the paths that return nothing, so a success leaves the caller's
    // old text in place.
    return it->get<std::string>();
}

} // namespace

Result SampleAppsRoot::decode(std::span<const std::uint8_t> data) {
    auto parsed = fnd::JsonSerialization::parse(data);
    if (!parsed)
        return Result::failure(parsed.errorDescription());
    const nlohmann::json& root = *parsed;
    if (!root.is_object())
        return Result::failure(wrongType("the top level", root, "an object"));

    const auto appsIt = root.find("apps");
    if (appsIt == root.end())
        return Result::failure(missingKey("", "apps"));
    if (appsIt->is_null())
        return Result::failure(nullValue("apps", "an array"));
    if (!appsIt->is_array())
        return Result::failure(wrongType("apps", *appsIt, "an array"));

    std::vector<std::shared_ptr<const SampleApp>> apps;
    apps.reserve(appsIt->size());
    std::string failure;
    for (std::size_t index = 0; index < appsIt->size(); ++index) {
        const nlohmann::json& element = (*appsIt)[index];
        const std::string where = "apps[" + std::to_string(index) + "]";
        if (!element.is_object())
            return Result::failure(wrongType(where, element, "an object"));

        auto id = requiredString(element, "id", where, failure);
        if (!id)
            return Result::failure(failure);
        auto name = requiredString(element, "name", where, failure);
        if (!name)
            return Result::failure(failure);
        std::optional<std::string> description;
        // Unlike the other fields, a missing or null description is accepted and left absent; only
        // a non-string value fails.
        if (const auto it = element.find("description"); it != element.end() && !it->is_null()) {
            if (!it->is_string())
                return Result::failure(wrongType(where + ".description", *it, "a string"));
            description = it->get<std::string>();
        }
        // Fields are checked in the order id, name, description, runtimeUrl, so the first bad
        // field of the first bad entry is the one reported.
        auto runtimeUrl = requiredString(element, "runtimeUrl", where, failure);
        if (!runtimeUrl)
            return Result::failure(failure);

        apps.push_back(std::shared_ptr<const SampleApp>(
            new SampleApp(std::move(*id), std::move(*name), std::move(description), std::move(*runtimeUrl))));
    }
    // An empty "apps" array succeeds with no entries.
    return Result::success(std::shared_ptr<const SampleAppsRoot>(new SampleAppsRoot(std::move(apps))));
}
