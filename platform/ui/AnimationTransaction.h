#pragma once

#include "platform/ui/Animation.h"
#include "platform/ui/KeyframeAnimation.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class Layer;

// The block animation being described on this thread (inside View::animate or animateKeyframes):
// layers report their property changes to it, and it turns them into animations. Internal to the
// UI layer.
class AnimationTransaction {
public:
    struct Group {
        int pending = 0;
        bool allFinished = true;
        bool sealed = false;
        std::function<void(bool)> completion;
        void animationStopped(bool finished);
        void seal();
    };

    static AnimationTransaction* current();
    static bool disabled();
    static void setDisabled(bool disabled);

    AnimationTransaction(double duration, double delay, TimingFunction timing, bool keyframes,
                         CalculationMode mode, std::function<void(bool)> completion);
    ~AnimationTransaction();

    // A layer's property `keyPath` changes from what it showed to `to`.
    void record(Layer& layer, const std::string& keyPath, const nlohmann::json& from,
                const nlohmann::json& to);
    // For keyframes: the relative span the changes made now belong to.
    void setSegment(double start, double duration) {
        m_segmentStart = start;
        m_segmentDuration = duration;
    }
    bool isKeyframes() const { return m_keyframes; }
    // Ends the description: keyframe tracks become animations and the completion is armed.
    void commit();

private:
    struct Segment {
        double start, end;
        nlohmann::json to;
    };
    struct Track {
        std::weak_ptr<Layer> layer;
        std::string keyPath;
        nlohmann::json initial;
        std::vector<Segment> segments;
    };
    std::shared_ptr<Animation> makeAnimation(const std::string& keyPath);
    void attach(Layer& layer, const std::shared_ptr<Animation>& animation);

    double m_duration;
    double m_delay;
    TimingFunction m_timing;
    bool m_keyframes;
    CalculationMode m_mode;
    double m_segmentStart = 0;
    double m_segmentDuration = 1;
    std::vector<Track> m_tracks;
    std::shared_ptr<Group> m_group = std::make_shared<Group>();
    AnimationTransaction* m_previous = nullptr;
    bool m_committed = false;
};

} // namespace ui
