/*
 * Holds a layer's model state, its sublayer tree and its running animations, and derives what the
 * screen shows. Animatable setters go through changing, which inside an AnimationTransaction
 * records a from/to pair for that transaction. addAnimation stores a Running entry and posts an
 * end timer on the main run loop; the timer calls finish, while removal goes through stop and
 * destruction posts the stop callback, and each entry's ended flag keeps onStop from running twice
 * for it. presentationValue evaluates one key path's animations at the clock's current time over
 * the model value, and presentationFrame merges frame, bounds and position animations.
 */
#include "platform/ui/Layer.h"

#include "platform/ui/AnimationTransaction.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Pending end timers across all layers: raised when a timer is posted, lowered when it fires or is
// cancelled.
int g_animationsInFlight = 0; // main thread
}

std::shared_ptr<Layer> Layer::create() {
    return std::shared_ptr<Layer>(new Layer);
}

Layer::~Layer() {
    // Animations that never reached their end still report that they stopped.
    for (auto& r : m_animations) {
        // The count drops only when the cancel succeeds; a timer that already fired lowered it
        // itself.
        if (r.endTimer && fnd::RunLoop::main()->cancel(r.endTimer))
            --g_animationsInFlight;
        if (!r.ended && r.animation->onStop) {
            auto stop = r.animation->onStop;
            // Posted to the run loop rather than called, so the callback runs after this layer is
            // gone; it reports false, not finished.
            fnd::RunLoop::main()->post([stop] { stop(false); });
        }
    }
}

// Runs `change` and, inside a block animation, animates the key path from what was shown.
template <class F> static void changing(Layer& layer, const std::string& keyPath, F&& change) {
    auto* transaction = AnimationTransaction::current();
    // With no open transaction, or a layer not owned by a shared_ptr, the change is applied
    // without animating.
    if (!transaction || layer.weak_from_this().expired()) {
        change();
        return;
    }
    // Taking the presentation value lets a new animation continue from what an animation already
    // running shows.
    auto from = layer.presentationValue(keyPath);
    change();
    auto to = layer.modelValue(keyPath);
    // Only a change that actually alters the model value is recorded.
    if (from != to)
        transaction->record(layer, keyPath, from, to);
}

void Layer::setFrame(const Rect& frame) {
    changing(*this, "frame", [&] { m_frame = frame; });
}

void Layer::setBounds(const Rect& bounds) {
    changing(*this, "bounds", [&] {
        // The frame keeps its centre when the size changes.
        Point c = m_frame.center();
        m_frame.size = bounds.size;
        m_frame.origin = {c.x - bounds.size.width / 2, c.y - bounds.size.height / 2};
        m_boundsOrigin = bounds.origin;
    });
}

void Layer::setPosition(Point center) {
    changing(*this, "position", [&] {
        // Position is the frame's centre: size 100 x 50 with centre (200, 100) puts the origin at
        // (150, 75).
        m_frame.origin = {center.x - m_frame.size.width / 2, center.y - m_frame.size.height / 2};
    });
}

void Layer::setOpacity(float opacity) {
    changing(*this, "opacity", [&] { m_opacity = opacity; });
}

void Layer::setCornerRadius(double radius) {
    changing(*this, "cornerRadius", [&] { m_cornerRadius = radius; });
}

void Layer::setBackgroundColor(std::optional<Color> color) {
    changing(*this, "backgroundColor", [&] { m_backgroundColor = color; });
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, m_sublayers.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t at) {
    // A null layer, or this layer itself, is ignored.
    if (!layer || layer.get() == this)
        return;
    // A strong copy keeps the layer alive while it leaves its old superlayer, which may hold the
    // only other reference.
    auto keep = layer;
    keep->removeFromSuperlayer();
    // An index past the end appends.
    at = std::min(at, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + long(at), keep);
    // shared_from_this requires that this layer is owned by a shared_ptr.
    keep->m_superlayer = std::static_pointer_cast<Layer>(shared_from_this());
}

void Layer::removeFromSuperlayer() {
    auto parent = m_superlayer.lock();
    if (!parent)
        return;
    auto& list = parent->m_sublayers;
    // Every entry pointing to this layer is removed.
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }),
               list.end());
    m_superlayer.reset();
}

int Layer::animationsInFlight() {
    return g_animationsInFlight;
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, std::string key) {
    if (!animation)
        return;
    // Generated keys count up from "__animation1" per layer, so two keyless animations never
    // replace each other.
    if (key.empty())
        key = "__animation" + std::to_string(m_nextKey++);
    // An animation already under this key stops with onStop(false) before the new one is stored.
    removeAnimation(key);
    Running r;
    r.key = key;
    r.animation = animation;
    auto now = fnd::Clock::current()->now();
    r.begin = now + fnd::seconds(animation->beginTime);
    // Example: a 0.3 s animation with repeat count 0 runs 0.3 s; with 2.5 it runs 0.75 s.
    double total = animation->effectiveDuration() * std::max(1.0f, animation->repeatCount);
    // The timer holds the layer weakly: if the layer is gone when it fires, only the count is
    // lowered.
    std::weak_ptr<Layer> weak = std::static_pointer_cast<Layer>(shared_from_this());
    ++g_animationsInFlight;
    r.endTimer = fnd::RunLoop::main()->postAt(r.begin + fnd::seconds(total), [weak, animation] {
        --g_animationsInFlight;
        if (auto self = weak.lock())
            self->finish(animation);
    });
    m_animations.push_back(r);
    // onStart is called here only when there is no begin delay.
    if (animation->onStart && animation->beginTime <= 0)
        animation->onStart();
}

void Layer::stop(Running& r, bool finished) {
    // Clearing the timer id makes a later stop or the destructor skip the cancel.
    if (r.endTimer) {
        if (fnd::RunLoop::main()->cancel(r.endTimer))
            --g_animationsInFlight;
        r.endTimer = 0;
    }
    // An entry already ended reports nothing a second time.
    if (r.ended)
        return;
    r.ended = true;
    if (r.animation->onStop)
        r.animation->onStop(finished);
}

void Layer::finish(const std::shared_ptr<Animation>& animation) {
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const Running& r) { return r.animation == animation; });
    if (it == m_animations.end())
        return;
    // Reached from the end timer, which has already fired, so the id is cleared without
    // cancelling.
    it->endTimer = 0;
    Running r = *it;
    // A kept entry stays marked ended, so a forwards fill keeps showing its end value in
    // presentationValue.
    if (animation->isRemovedOnCompletion)
        m_animations.erase(it);
    else
        it->ended = true;
    // The stop callback may add animations to this layer; it runs on a copy.
    if (!r.ended) {
        r.ended = true;
        if (animation->onStop)
            animation->onStop(true);
    }
}

void Layer::removeAnimation(const std::string& key) {
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const Running& r) { return r.key == key; });
    if (it == m_animations.end())
        return;
    // Copied before erasing, because the stop callback may change m_animations.
    Running r = *it;
    m_animations.erase(it);
    stop(r, false);
}

void Layer::removeAllAnimations() {
    // Moved out first, so animations that stop callbacks add land in the now-empty list and are
    // not stopped.
    auto all = std::move(m_animations);
    m_animations.clear();
    for (auto& r : all)
        stop(r, false);
}

std::shared_ptr<Animation> Layer::animation(const std::string& forKey) const {
    for (const auto& r : m_animations)
        if (r.key == forKey)
            return r.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& r : m_animations)
        keys.push_back(r.key);
    return keys;
}

// Numbers for scalars and JSON arrays for geometry; an unknown key path gives null.
nlohmann::json Layer::modelValue(const std::string& keyPath) const {
    if (keyPath == "opacity")
        return double(m_opacity);
    if (keyPath == "cornerRadius")
        return m_cornerRadius;
    if (keyPath == "frame")
        return toJson(m_frame);
    if (keyPath == "bounds")
        return toJson(bounds());
    if (keyPath == "position")
        return toJson(position());
    // No background colour reports as clear.
    if (keyPath == "backgroundColor")
        return m_backgroundColor ? m_backgroundColor->toJson() : Color::clear().toJson();
    if (keyPath == "hidden")
        return m_hidden;
    if (keyPath == "masksToBounds")
        return m_masksToBounds;
    return nullptr;
}

bool Layer::setModelValue(const std::string& keyPath, const nlohmann::json& value) {
    // Each branch checks the value's type; a value of the wrong kind or an unknown key path
    // returns false and changes nothing. The setters still animate inside a transaction.
    if (keyPath == "opacity" && value.is_number())
        setOpacity(value.get<float>());
    else if (keyPath == "cornerRadius" && value.is_number())
        setCornerRadius(value.get<double>());
    else if (keyPath == "frame" && rectFromJson(value))
        setFrame(*rectFromJson(value));
    else if (keyPath == "bounds" && rectFromJson(value))
        setBounds(*rectFromJson(value));
    else if (keyPath == "position" && pointFromJson(value))
        setPosition(*pointFromJson(value));
    else if (keyPath == "backgroundColor" && Color::fromJson(value))
        setBackgroundColor(Color::fromJson(value));
    else if (keyPath == "hidden" && value.is_boolean())
        setHidden(value.get<bool>());
    else if (keyPath == "masksToBounds" && value.is_boolean())
        setMasksToBounds(value.get<bool>());
    else
        return false;
    return true;
}

nlohmann::json Layer::presentationValue(const std::string& keyPath) const {
    // Each animation on this key path, in the order added, overrides the value shown so far, so
    // the last applicable one wins.
    const auto model = modelValue(keyPath);
    auto shown = model;
    const auto now = fnd::Clock::current()->now();
    for (const auto& r : m_animations) {
        const auto& a = *r.animation;
        // Frame, bounds and position describe one geometry; each animation shows through the others.
        if (a.keyPath != keyPath)
            continue;
        // Seconds since the animation's begin; negative while its begin delay lasts.
        double t = fnd::toSeconds(now - r.begin);
        double d = a.effectiveDuration();
        double total = d * std::max(1.0f, a.repeatCount);
        bool backwards = a.fillMode == FillMode::backwards || a.fillMode == FillMode::both;
        bool forwards = a.fillMode == FillMode::forwards || a.fillMode == FillMode::both;
        // Before the begin, only a backwards fill shows the start value; otherwise the model value
        // shows through.
        if (t < 0) {
            if (backwards)
                shown = a.valueAt(a.timingFunction.evaluate(0), model);
        } else if (t >= total || r.ended) {
            if (forwards)
                shown = a.valueAt(a.timingFunction.evaluate(1), model);
        } else {
            // The fraction within the current repetition: duration 0.5 s at t = 1.2 s gives fmod
            // 0.2, so 0.4.
            double local = std::fmod(t, d) / d;
            shown = a.valueAt(a.timingFunction.evaluate(local), model);
        }
    }
    return shown;
}

float Layer::presentationOpacity() const {
    auto v = presentationValue("opacity");
    // A non-numeric value falls back to the model opacity; numbers are clamped to 0...1.
    return v.is_number() ? std::clamp(v.get<float>(), 0.0f, 1.0f) : m_opacity;
}

Rect Layer::presentationFrame() const {
    auto v = presentationValue("frame");
    // The frame animation's value, or the model frame when there is none.
    auto r = rectFromJson(v).value_or(m_frame);
    // A running bounds animation sizes the frame about its centre.
    auto b = rectFromJson(presentationValue("bounds"));
    // Only a bounds size that differs from the model's resizes the frame, keeping the centre
    // already found.
    if (b && !(b->size == bounds().size)) {
        const Point c = r.center();
        r = {c.x - b->size.width / 2, c.y - b->size.height / 2, b->size.width, b->size.height};
    }
    // A running position animation moves the frame's centre.
    auto p = pointFromJson(presentationValue("position"));
    // Only a position that differs from the model's moves the centre, keeping the size found so
    // far.
    if (p && !(*p == position()))
        r.origin = {p->x - r.size.width / 2, p->y - r.size.height / 2};
    return r;
}

} // namespace ui
