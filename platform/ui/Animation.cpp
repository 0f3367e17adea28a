/*
 * Evaluates animation values. TimingFunction maps a time fraction to paced progress along a cubic
 * Bézier, and interpolate blends numbers and equal-length arrays. BasicAnimation and
 * KeyframeAnimation turn a paced fraction plus the layer's model value into the value shown. Basic
 * animations fill missing endpoints from the model or a relative by-value. Keyframe animations
 * find the segment for the fraction and then blend linearly, hold discretely, or follow a
 * Catmull-Rom curve.
 */
#include "platform/ui/Animation.h"

#include "platform/ui/BasicAnimation.h"
#include "platform/ui/KeyframeAnimation.h"

#include <algorithm>
#include <cmath>

namespace ui {

TimingFunction TimingFunction::named(Name name) {
    switch (name) {
    case Name::linear:
        return {0, 0, 1, 1};
    case Name::easeIn:
        return {0.42, 0, 1, 1};
    case Name::easeOut:
        return {0, 0, 0.58, 1};
    case Name::easeInEaseOut:
        return {0.42, 0, 0.58, 1};
    case Name::defaultCurve:
        return {0.25, 0.1, 0.25, 1};
    }
    // Reached only for a Name outside the listed cases, which falls back to linear.
    return {0, 0, 1, 1};
}

double TimingFunction::evaluate(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    // Control points on the diagonal make x(t) equal y(t), so the curve is the identity and no
    // solve is needed.
    if (m_c1x == m_c1y && m_c2x == m_c2y)
        return x;
    auto bezier = [](double a, double b, double t) {
        return 3 * a * t * (1 - t) * (1 - t) + 3 * b * t * t * (1 - t) + t * t * t;
    };
    // x(t) is monotonic for control points in [0, 1]: bisect for t.
    double lo = 0, hi = 1, t = x;
    // Sixty halvings shrink the bracket below double precision, so t is as close as the type
    // allows.
    for (int i = 0; i < 60; ++i) {
        t = (lo + hi) / 2;
        if (bezier(m_c1x, m_c2x, t) < x)
            lo = t;
        else
            hi = t;
    }
    // The progress is the curve's y at the t whose x matches the fraction; for easeIn at 0.5 this
    // comes out below 0.5.
    return bezier(m_c1y, m_c2y, t);
}

nlohmann::json interpolate(const nlohmann::json& from, const nlohmann::json& to, double f) {
    if (from.is_number() && to.is_number())
        return from.get<double>() + (to.get<double>() - from.get<double>()) * f;
    // Arrays of different lengths are not blended and fall through to the switch below.
    if (from.is_array() && to.is_array() && from.size() == to.size()) {
        nlohmann::json out = nlohmann::json::array();
        for (std::size_t i = 0; i < from.size(); ++i)
            out.push_back(interpolate(from[i], to[i], f));
        return out;
    }
    // Values that cannot be blended hold from until the fraction reaches 1, then jump to to.
    return f < 1 ? from : to;
}

static nlohmann::json add(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.is_number() && b.is_number())
        return a.get<double>() + b.get<double>();
    if (a.is_array() && b.is_array() && a.size() == b.size()) {
        nlohmann::json out = nlohmann::json::array();
        for (std::size_t i = 0; i < a.size(); ++i)
            out.push_back(add(a[i], b[i]));
        return out;
    }
    // Pairs that cannot be added give b, so a by-value of another shape replaces the start value.
    return b;
}

std::shared_ptr<BasicAnimation> BasicAnimation::create(std::string keyPath) {
    auto a = std::shared_ptr<BasicAnimation>(new BasicAnimation);
    a->keyPath = std::move(keyPath);
    return a;
}

nlohmann::json BasicAnimation::valueAt(double fraction, const nlohmann::json& model) const {
    // A null fromValue starts at the model value. A null toValue ends at from plus byValue, or at
    // the model when byValue is null too. Example: from 10 by 5 animates 10 to 15.
    nlohmann::json from = fromValue.is_null() ? model : fromValue;
    nlohmann::json to = toValue;
    if (to.is_null())
        to = byValue.is_null() ? model : add(from, byValue);
    return interpolate(from, to, fraction);
}

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::create(std::string keyPath) {
    auto a = std::shared_ptr<KeyframeAnimation>(new KeyframeAnimation);
    a->keyPath = std::move(keyPath);
    return a;
}

// Catmull-Rom through p1 and p2 with neighbours p0 and p3.
static nlohmann::json catmullRom(const nlohmann::json& p0, const nlohmann::json& p1, const nlohmann::json& p2,
                                 const nlohmann::json& p3, double u) {
    if (p0.is_number() && p1.is_number() && p2.is_number() && p3.is_number()) {
        double a = p0.get<double>(), b = p1.get<double>(), c = p2.get<double>(), d = p3.get<double>();
        double u2 = u * u, u3 = u2 * u;
        // Uniform Catmull-Rom: u 0 gives p1 and u 1 gives p2, with tangents taken from the
        // neighbours.
        return 0.5 *
               ((2 * b) + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u2 + (-a + 3 * b - 3 * c + d) * u3);
    }
    if (p0.is_array() && p1.is_array() && p2.is_array() && p3.is_array() && p0.size() == p1.size() &&
        p1.size() == p2.size() && p2.size() == p3.size()) {
        nlohmann::json out = nlohmann::json::array();
        for (std::size_t i = 0; i < p1.size(); ++i)
            out.push_back(catmullRom(p0[i], p1[i], p2[i], p3[i], u));
        return out;
    }
    // Mixed or mismatched shapes fall back to plain interpolation between p1 and p2.
    return interpolate(p1, p2, u);
}

nlohmann::json KeyframeAnimation::valueAt(double fraction, const nlohmann::json& model) const {
    // With no keyframes the model value shows; a single keyframe shows for the whole run.
    if (values.empty())
        return model;
    if (values.size() == 1)
        return values.front();
    std::vector<double> times = keyTimes;
    // keyTimes that do not pair one-to-one with values are replaced by even spacing: three values
    // get 0, 0.5 and 1.
    if (times.size() != values.size()) {
        times.clear();
        for (std::size_t i = 0; i < values.size(); ++i)
            times.push_back(double(i) / double(values.size() - 1));
    }
    if (fraction <= times.front())
        return values.front();
    if (fraction >= times.back())
        return values.back();
    std::size_t i = 0;
    // Walks to the last segment that starts at or before the fraction. With times 0, 0.5 and 1, a
    // fraction of 0.7 gives i 1, and u below is (0.7 − 0.5) / 0.5 = 0.4.
    while (i + 2 < times.size() && fraction >= times[i + 1])
        ++i;
    double span = times[i + 1] - times[i];
    // A zero-length segment counts as finished and takes its end value.
    double u = span > 0 ? (fraction - times[i]) / span : 1;
    switch (calculationMode) {
    case CalculationMode::discrete:
        // Discrete mode holds each keyframe until the next key time.
        return values[i];
    case CalculationMode::cubic:
    case CalculationMode::cubicPaced: {
        // At either end the missing neighbour is the segment's own endpoint.
        const auto& p0 = i > 0 ? values[i - 1] : values[i];
        const auto& p3 = i + 2 < values.size() ? values[i + 2] : values[i + 1];
        // A segment that holds its value stays still rather than swinging with its neighbours.
        if (values[i] == values[i + 1])
            return values[i];
        return catmullRom(p0, values[i], values[i + 1], p3, u);
    }
    default:
        return interpolate(values[i], values[i + 1], u);
    }
}

} // namespace ui
