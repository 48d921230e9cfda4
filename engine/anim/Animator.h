// The animator of a figure: named parameters (float with damping, int, bool, trigger), layers of
// named states with transitions on those parameters, and procedural clips that pose the figure's
// named child objects. Layer 0 is the base; higher layers override the parts their clip poses,
// by the layer's weight (or add to them when additive).
// Each frame (onFrame) the animator evaluates one transition per layer, advances its states and
// poses the parts; update(0) applies a change at once. Unknown parameter or state names are logged
// once per name and ignored.
// setRagdoll(true) stops posing and makes the rigid bodies below the figure dynamic (they fall under
// physics); setRagdoll(false) makes them kinematic again and posing resumes.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/anim/AnimClip.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace eng {

class SceneObject;

enum class AnimParamType { Float, Int, Bool, Trigger };

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// "If"/"IfNot" test a bool or trigger; the others compare a float or int with threshold.
struct AnimCondition {
    AnimCondition(std::string param = {}, AnimConditionMode m = AnimConditionMode::If, float value = 0.0f)
        : parameter(std::move(param)), mode(m), threshold(value) {}
    std::string parameter;
    AnimConditionMode mode = AnimConditionMode::If;
    float threshold = 0.0f;
};

struct AnimTransition {
    AnimTransition(std::string fromState = {}, std::string toState = {}, std::vector<AnimCondition> when = {},
                   float fade = 0.1f)
        : from(std::move(fromState)), to(std::move(toState)), conditions(std::move(when)), duration(fade) {}
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimCondition> conditions;
    float duration = 0.1f;     // cross-fade, seconds
    bool hasExitTime = false;  // wait until the source state reaches exitTime (normalized)
    float exitTime = 1.0f;
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimState {
    AnimState(std::string stateName = {}, ClipRef stateClip = {}, float rate = 1.0f,
              std::string rateParameter = {})
        : name(std::move(stateName)),
          clip(std::move(stateClip)),
          speed(rate),
          speedParameter(std::move(rateParameter)) {}
    std::string name;
    ClipRef clip;  // none: the rest pose
    float speed = 1.0f;
    std::string speedParameter;  // a float parameter multiplying speed ("Speed"), optional
};

struct AnimLayer {
    AnimLayer(std::string layerName = {}, float layerWeight = 1.0f, bool isAdditive = false)
        : name(std::move(layerName)), weight(layerWeight), additive(isAdditive) {}
    std::string name;
    float weight = 1.0f;  // ignored for layer 0
    bool additive = false;
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string defaultState;  // first state when empty
};

class Animator : public Behaviour {
public:
    Animator() = default;
    // Copies settings, parameters, layers and the parts' rest poses (use through cloning).
    Animator(const Animator& o);

    float speed = 1.0f;  // playback speed of every state

    // --- set-up ---
    void addFloat(const std::string& name, float initial = 0.0f);
    void addInt(const std::string& name, int initial = 0);
    void addBool(const std::string& name, bool initial = false);
    void addTrigger(const std::string& name);
    // Returns the layer index. The layer starts in its default state.
    int addLayer(AnimLayer layer);
    // Adds to layer 0 (made if missing).
    void addState(AnimState state, int layer = 0);
    void addTransition(AnimTransition t, int layer = 0);

    // --- parameters ---
    bool hasParameter(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    // Moves toward value, smoothly over about dampTime seconds (critically damped), by one step of dt.
    void setFloat(std::string_view name, float value, float dampTime, float dt);
    float getFloat(std::string_view name) const;
    void setInteger(std::string_view name, int value);
    int getInteger(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    // Stays set until a transition that tests it fires, or until reset.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getTrigger(std::string_view name) const;

    // --- layers ---
    int layerCount() const { return static_cast<int>(layers_.size()); }
    int layerIndex(std::string_view name) const;  // -1 when absent
    float layerWeight(int layer) const;
    void setLayerWeight(int layer, float weight);

    // --- states ---
    // Switches at once to the state (searched in every layer when layer is -1), from normalizedTime.
    void play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // Cross-fades to the state over duration seconds.
    void crossFade(std::string_view state, float duration, int layer = -1);
    // The current state (the source while a cross-fade runs). Also accepts "Layer.State".
    bool isInState(std::string_view state, int layer = 0) const;
    std::string currentState(int layer = 0) const;
    std::string nextState(int layer = 0) const;  // empty unless cross-fading
    bool inTransition(int layer = 0) const;
    float normalizedTime(int layer = 0) const;

    // Advances by dt seconds and poses the parts; update(0) applies a play() or parameter change now.
    void update(float dt);

    // --- ragdoll ---
    void setRagdoll(bool on);
    bool ragdoll() const { return ragdoll_; }

    void onFrame() override;

private:
    struct Param {
        std::string name;
        AnimParamType type;
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // of the damped float
    };
    struct LayerState {
        int current = -1;
        float time = 0;
        int next = -1;
        float nextTime = 0;
        float fadeElapsed = 0;
        float fadeDuration = 0;
    };
    struct Part {
        Ref<SceneObject> object;
        Quat restRotation{};
        Vec3 restPosition{};
    };

    Param* param(std::string_view name, AnimParamType type, bool quiet = false);
    const Param* param(std::string_view name, AnimParamType type, bool quiet = false) const;
    void warnOnce(const std::string& what) const;
    int findState(int layer, std::string_view name) const;
    bool resolveState(std::string_view name, int layer, int& outLayer, int& outState) const;
    bool conditionsHold(const AnimTransition& t) const;
    void consumeTriggers(const AnimTransition& t);
    void evaluateTransitions(int layer);
    void startTransition(int layer, int target, float duration, float startTime);
    float stateRate(const AnimState& s) const;
    ClipPose evaluateState(int layer, int state, float time) const;
    Part* bindPart(const std::string& name);
    void applyPose(const ClipPose& pose);

    std::vector<Param> params_;
    std::vector<AnimLayer> layers_;
    std::vector<LayerState> run_;
    std::unordered_map<std::string, Part> parts_;
    mutable std::vector<std::string> warned_;
    bool ragdoll_ = false;
};

}  // namespace eng
