/*
 * Groups property changes into animations, with one current transaction per thread. Constructing
 * one makes it current, and the destructor commits it and restores the one it shadowed. record
 * turns each change straight into a basic animation, or into keyframe segments gathered per layer
 * and key path, which commit assembles into one keyframe animation each. Every attached animation
 * reports its stop to a shared Group, which runs the completion once all of them have stopped
 * after commit has sealed it. setDisabled counts nesting, and current answers null while the count
 * is positive.
 */
#include "platform/ui/AnimationTransaction.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace ui {

// Per-thread, so transactions on different threads never see each other; each one links back to
// the one it shadows.
static thread_local AnimationTransaction* t_current = nullptr;
// A nesting count rather than a flag, so paired disable and enable calls can nest.
static thread_local int t_disabled = 0;

AnimationTransaction* AnimationTransaction::current() {
    return t_disabled > 0 ? nullptr : t_current;
}
bool AnimationTransaction::disabled() {
    return t_disabled > 0;
}
void AnimationTransaction::setDisabled(bool disabled) {
    t_disabled += disabled ? 1 : -1;
}

void AnimationTransaction::Group::animationStopped(bool finished) {
    // One unfinished animation makes the whole group report false.
    if (!finished)
        allFinished = false;
    // The completion also waits for seal, since animations may stop before commit has attached the
    // rest; it is moved out so it runs only once.
    if (--pending == 0 && sealed && completion) {
        auto c = std::move(completion);
        completion = nullptr;
        c(allFinished);
    }
}

void AnimationTransaction::Group::seal() {
    sealed = true;
    if (pending == 0 && completion) {
        // Nothing animates: the completion still runs, on the next turn of the main loop.
        auto c = std::move(completion);
        completion = nullptr;
        bool finished = allFinished;
        // Posted, so the completion never runs during commit itself.
        fnd::RunLoop::main()->post([c, finished] { c(finished); });
    }
}

AnimationTransaction::AnimationTransaction(double duration, double delay, TimingFunction timing,
                                           bool keyframes, CalculationMode mode,
                                           std::function<void(bool)> completion)
    : m_duration(duration), m_delay(delay), m_timing(timing), m_keyframes(keyframes), m_mode(mode) {
    // The group is shared with every animation's onStop, so it outlives this transaction.
    m_group->completion = std::move(completion);
    // Saves the enclosing transaction so that nesting unwinds in reverse order.
    m_previous = t_current;
    t_current = this;
}

AnimationTransaction::~AnimationTransaction() {
    // Leaving the scope commits any uncommitted work, so keyframe tracks are never dropped.
    if (!m_committed)
        commit();
    t_current = m_previous;
}

std::shared_ptr<Animation> AnimationTransaction::makeAnimation(const std::string& keyPath) {
    std::shared_ptr<Animation> a;
    if (m_keyframes) {
        auto k = KeyframeAnimation::create(keyPath);
        k->calculationMode = m_mode;
        a = k;
    } else {
        a = BasicAnimation::create(keyPath);
        a->timingFunction = m_timing;
    }
    // A zero duration would read as the platform's 0.25 in effectiveDuration, so a tiny positive
    // one is used instead.
    a->duration = m_duration > 0 ? m_duration : 1e-6;
    a->beginTime = m_delay;
    // During the delay the start value shows, as the platform's block animations do.
    a->fillMode = FillMode::backwards;
    return a;
}

void AnimationTransaction::attach(Layer& layer, const std::shared_ptr<Animation>& animation) {
    auto group = m_group;
    // Counted before the animation is added, so its matching stop always finds a pending count to
    // take.
    group->pending++;
    animation->onStop = [group](bool finished) { group->animationStopped(finished); };
    layer.addAnimation(animation, animation->keyPath);
}

void AnimationTransaction::record(Layer& layer, const std::string& keyPath, const nlohmann::json& from,
                                  const nlohmann::json& to) {
    // After commit, or with no duration, record adds nothing.
    if (m_committed || m_duration <= 0)
        return;
    if (!m_keyframes) {
        auto a = std::static_pointer_cast<BasicAnimation>(makeAnimation(keyPath));
        a->fromValue = from;
        a->toValue = to;
        attach(layer, a);
        return;
    }
    // Tracks are keyed on layer and key path, so repeated changes to one property in a keyframe
    // block join one track that starts from the first from value.
    auto self = std::static_pointer_cast<Layer>(layer.shared_from_this());
    auto it = std::find_if(m_tracks.begin(), m_tracks.end(),
                           [&](const Track& t) { return t.layer.lock() == self && t.keyPath == keyPath; });
    if (it == m_tracks.end()) {
        m_tracks.push_back({self, keyPath, from, {}});
        it = m_tracks.end() - 1;
    }
    // Segment bounds are clamped into 0 to 1, with the end never before the start; start 0.8 with
    // length 0.5 gives 0.8 to 1.
    double start = std::clamp(m_segmentStart, 0.0, 1.0);
    double end = std::clamp(m_segmentStart + m_segmentDuration, start, 1.0);
    it->segments.push_back({start, end, to});
}

void AnimationTransaction::commit() {
    if (m_committed)
        return;
    m_committed = true;
    for (auto& track : m_tracks) {
        auto layer = track.layer.lock();
        if (!layer)
            continue;
        auto a = std::static_pointer_cast<KeyframeAnimation>(makeAnimation(track.keyPath));
        // The stable sort keeps record order for segments that start together.
        std::stable_sort(track.segments.begin(), track.segments.end(),
                         [](const Segment& x, const Segment& y) { return x.start < y.start; });
        double last = 0;
        nlohmann::json value = track.initial;
        a->keyTimes.push_back(0);
        a->values.push_back(value);
        for (const auto& s : track.segments) {
            // An overlapping segment starts where the previous one ended. Example: initial 0, then
            // segments 0.2 to 0.6 toward 10 and 0.5 to 1 toward 20, give key times 0, 0.2, 0.6 and
            // 1 with values 0, 0, 10 and 20.
            double start = std::max(s.start, last);
            // A gap adds a keyframe holding the previous value, so the property waits instead of
            // drifting through the gap.
            if (start > last) {
                a->keyTimes.push_back(start);
                a->values.push_back(value);
            }
            double end = std::max(s.end, start);
            a->keyTimes.push_back(end);
            a->values.push_back(s.to);
            value = s.to;
            last = end;
        }
        // The last value holds until the end of the run.
        if (last < 1) {
            a->keyTimes.push_back(1);
            a->values.push_back(value);
        }
        attach(*layer, a);
    }
    m_tracks.clear();
    // Sealing after every track is attached means the completion fires only once all animations
    // are counted.
    m_group->seal();
}

} // namespace ui
