#pragma once

#include "platform/ui/Geometry.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace ui {

// What a storyboard hands to a class made from it (the archive an object is decoded from): the node's
// values, the frame first among them, so that a view can take its storyboard size while it is made.
class Coder {
public:
    explicit Coder(nlohmann::json node) : m_node(std::move(node)) {}

    bool containsValue(const std::string& key) const { return m_node.is_object() && m_node.contains(key); }
    nlohmann::json decode(const std::string& key) const { return containsValue(key) ? m_node[key] : nullptr; }
    std::optional<Rect> decodeRect(const std::string& key) const { return rectFromJson(decode(key)); }
    // The frame the storyboard gives, or an empty rectangle.
    Rect frame() const { return decodeRect("frame").value_or(Rect{}); }

private:
    nlohmann::json m_node;
};

} // namespace ui
