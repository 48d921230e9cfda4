// Animator parameters, state machine, layer blending and posing of named parts.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {
namespace {
const char* typeName(AnimParamType t) {
    switch (t) {
        case AnimParamType::Float:
            return "a float";
        case AnimParamType::Int:
            return "an int";
        case AnimParamType::Bool:
            return "a bool";
        case AnimParamType::Trigger:
            return "a trigger";
    }
    return "?";
}

// Accepts "Walk" or "Base Layer.Walk". In the second, the layer name takes 10 characters, the dot
// must sit at index 10 and the rest must equal the state name.
bool nameMatches(const std::string& stateName, const std::string& layerName, std::string_view query) {
    if (query == stateName) return true;
    // "Layer.State" names the state of a layer.
    return !layerName.empty() && query.size() > layerName.size() + 1 &&
           query.substr(0, layerName.size()) == layerName && query[layerName.size()] == '.' &&
           query.substr(layerName.size() + 1) == stateName;
}
}  // namespace

// The clone takes over the current states, times and running fades. The list of warnings already
// given is not copied, so a clone reports its own problems under its own object's name.
Animator::Animator(const Animator& o)
    : Behaviour(o),
      speed(o.speed),
      params_(o.params_),
      layers_(o.layers_),
      run_(o.run_),
      // Copied while cloning, the part references point at the clone's own parts, and the rest
      // poses stay those of the unposed figure.
      parts_(o.parts_),
      ragdoll_(o.ragdoll_) {}

// ------------------------------------------------------------------ set-up

void Animator::addFloat(const std::string& name, float initial) {
    // The quiet lookup probes without warning. A float that already has this name is reset in
    // place.
    if (Param* p = param(name, AnimParamType::Float, true)) {
        p->f = initial;
        return;
    }
    params_.push_back({name, AnimParamType::Float, initial, 0, false, 0});
}
void Animator::addInt(const std::string& name, int initial) {
    if (Param* p = param(name, AnimParamType::Int, true)) {
        p->i = initial;
        return;
    }
    params_.push_back({name, AnimParamType::Int, 0, initial, false, 0});
}
void Animator::addBool(const std::string& name, bool initial) {
    if (Param* p = param(name, AnimParamType::Bool, true)) {
        p->b = initial;
        return;
    }
    params_.push_back({name, AnimParamType::Bool, 0, 0, initial, 0});
}
void Animator::addTrigger(const std::string& name) {
    // Adding a trigger again leaves it as it is, so one that is already set stays pending.
    if (param(name, AnimParamType::Trigger, true)) return;
    params_.push_back({name, AnimParamType::Trigger, 0, 0, false, 0});
}

int Animator::addLayer(AnimLayer layer) {
    layers_.push_back(std::move(layer));
    // run_ runs parallel to layers_: entry i holds the playing state of layer i, so both must grow
    // together.
    run_.push_back({});
    int i = static_cast<int>(layers_.size()) - 1;
    int s = findState(i, layers_[i].defaultState);
    // Starts in the named default state, else in the first state, or in -1 (nothing playing) while
    // the layer has no states.
    run_[i].current = s >= 0 ? s : (layers_[i].states.empty() ? -1 : 0);
    return i;
}

void Animator::addState(AnimState state, int layer) {
    // An animator without layers gets a base layer first, so layer 0 can be used without calling
    // addLayer. Other indices are still refused with a warning.
    if (layers_.empty()) addLayer(AnimLayer{"Base Layer"});
    if (layer < 0 || layer >= layerCount()) {
        warnOnce("layer " + std::to_string(layer));
        return;
    }
    layers_[layer].states.push_back(std::move(state));
    // A layer that was empty begins in the first state it receives; later additions do not change
    // what plays.
    if (run_[layer].current < 0) run_[layer].current = 0;
}

void Animator::addTransition(AnimTransition t, int layer) {
    if (layers_.empty()) addLayer(AnimLayer{"Base Layer"});
    if (layer < 0 || layer >= layerCount()) {
        warnOnce("layer " + std::to_string(layer));
        return;
    }
    // State names are not checked here but looked up when transitions are evaluated, so a
    // transition may be added before the states it names.
    layers_[layer].transitions.push_back(std::move(t));
}

// ------------------------------------------------------------------ parameters

void Animator::warnOnce(const std::string& what) const {
    // The same lookups can fail on every frame, so each distinct message is logged once per
    // animator.
    if (std::find(warned_.begin(), warned_.end(), what) != warned_.end()) return;
    warned_.push_back(what);
    log::warning("Animator '" + object().name + "': " + what);
}

const Animator::Param* Animator::param(std::string_view name, AnimParamType type, bool quiet) const {
    for (const Param& p : params_) {
        if (p.name != name) continue;
        if (p.type == type) return &p;
        if (!quiet) warnOnce("parameter '" + std::string(name) + "' is not " + typeName(type));
        // The search stops at the first parameter with this name: a wrong type gives null just as
        // a missing name does, and the getters then return 0 or false.
        return nullptr;
    }
    if (!quiet) warnOnce("no parameter '" + std::string(name) + "'");
    return nullptr;
}

Animator::Param* Animator::param(std::string_view name, AnimParamType type, bool quiet) {
    // Shares the const lookup. This animator is not const here, so casting the const away again is
    // allowed.
    return const_cast<Param*>(static_cast<const Animator*>(this)->param(name, type, quiet));
}

bool Animator::hasParameter(std::string_view name) const {
    for (const Param& p : params_)
        if (p.name == name) return true;
    return false;
}

void Animator::setFloat(std::string_view name, float value) {
    if (Param* p = param(name, AnimParamType::Float)) {
        p->f = value;
        // A direct set also stops any damped motion, so a later damped call starts from rest.
        p->velocity = 0;
    }
}

void Animator::setFloat(std::string_view name, float target, float dampTime, float dt) {
    Param* p = param(name, AnimParamType::Float);
    if (!p) return;
    // A NaN or infinite target would spread into the stored value and velocity and stay there, so
    // the call is ignored.
    if (!std::isfinite(target)) return;
    // Written as a negated comparison so that NaN, like zero or less, jumps straight to the target
    // and never reaches the division below.
    if (!(dampTime > 0)) {
        p->f = target;
        p->velocity = 0;
        return;
    }
    if (!(dt > 0)) return;
    // Critically damped spring (the usual smooth-damp step).
    float omega = 2.0f / dampTime;
    // With dampTime 0.1 and dt 0.02, omega is 20 and x is 0.4, so e is about 0.67. Going from 0 to
    // 1 at rest, change is -1 and temp is -0.4, giving a value of about 0.06 and a velocity of
    // about 5.4 for the next call.
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = p->f - target;
    float temp = (p->velocity + omega * change) * dt;
    float vel = (p->velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Never overshoot the target.
    if ((target - p->f > 0.0f) == (out > target)) {
        out = target;
        // Without clearing the velocity, the next call would carry the value on past the target.
        vel = 0;
    }
    p->f = out;
    p->velocity = vel;
}

float Animator::getFloat(std::string_view name) const {
    const Param* p = param(name, AnimParamType::Float);
    return p ? p->f : 0.0f;
}

void Animator::setInteger(std::string_view name, int value) {
    if (Param* p = param(name, AnimParamType::Int)) p->i = value;
}
int Animator::getInteger(std::string_view name) const {
    const Param* p = param(name, AnimParamType::Int);
    return p ? p->i : 0;
}
void Animator::setBool(std::string_view name, bool value) {
    if (Param* p = param(name, AnimParamType::Bool)) p->b = value;
}
bool Animator::getBool(std::string_view name) const {
    const Param* p = param(name, AnimParamType::Bool);
    return p && p->b;
}
void Animator::setTrigger(std::string_view name) {
    // The flag stays set until a transition that tests it fires or resetTrigger clears it, so a
    // trigger can wait over many frames.
    if (Param* p = param(name, AnimParamType::Trigger)) p->b = true;
}
void Animator::resetTrigger(std::string_view name) {
    if (Param* p = param(name, AnimParamType::Trigger)) p->b = false;
}
bool Animator::getTrigger(std::string_view name) const {
    const Param* p = param(name, AnimParamType::Trigger);
    return p && p->b;
}

// ------------------------------------------------------------------ layers

int Animator::layerIndex(std::string_view name) const {
    for (int i = 0; i < layerCount(); ++i)
        if (layers_[i].name == name) return i;
    return -1;
}

float Animator::layerWeight(int layer) const {
    // The base layer counts as fully weighted whatever weight is stored for it; unknown layers
    // count as 0.
    if (layer == 0 && !layers_.empty()) return 1.0f;
    return layer > 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::setLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) {
        warnOnce("no layer " + std::to_string(layer));
        return;
    }
    // NaN would pass through clamp unchanged, so non-finite weights become 0 first.
    layers_[layer].weight = std::clamp(std::isfinite(weight) ? weight : 0.0f, 0.0f, 1.0f);
}

// ------------------------------------------------------------------ states

int Animator::findState(int layer, std::string_view name) const {
    // An empty name matches nothing and gives no warning, which lets addLayer fall back to the
    // first state.
    if (layer < 0 || layer >= layerCount() || name.empty()) return -1;
    const AnimLayer& l = layers_[layer];
    for (int s = 0; s < static_cast<int>(l.states.size()); ++s)
        if (nameMatches(l.states[s].name, l.name, name)) return s;
    return -1;
}

// A layer of 0 or more searches that layer alone; a negative one searches all layers from the base
// up and takes the first match. The outputs are meaningful only when this returns true.
bool Animator::resolveState(std::string_view name, int layer, int& outLayer, int& outState) const {
    if (layer >= 0) {
        outLayer = layer;
        outState = findState(layer, name);
    } else {
        outState = -1;
        for (int l = 0; l < layerCount() && outState < 0; ++l) {
            outLayer = l;
            outState = findState(l, name);
        }
    }
    if (outState < 0) {
        warnOnce("no state '" + std::string(name) + "'");
        return false;
    }
    return true;
}

void Animator::play(std::string_view state, int layer, float normalizedTime) {
    int l, s;
    if (!resolveState(state, layer, l, s)) return;
    const AnimState& st = layers_[l].states[s];
    // A missing clip or a length of zero or less counts as one second. normalizedTime and
    // evaluateState use the same rule, and the three must agree.
    float len = st.clip && st.clip->length > 0 ? st.clip->length : 1.0f;
    LayerState& r = run_[l];
    r.current = s;
    // Converts cycles to seconds: 0.25 into a 2 s clip starts at 0.5 s.
    r.time = (std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * len;
    // Drops any running fade, so the switch is immediate.
    r.next = -1;
}

void Animator::crossFade(std::string_view state, float duration, int layer) {
    int l, s;
    if (!resolveState(state, layer, l, s)) return;
    startTransition(l, s, duration, 0.0f);
}

bool Animator::isInState(std::string_view state, int layer) const {
    if (layer < 0 || layer >= layerCount()) return false;
    // During a fade this is still the state being left; the target counts only once the fade has
    // finished.
    int c = run_[layer].current;
    return c >= 0 && nameMatches(layers_[layer].states[c].name, layers_[layer].name, state);
}

std::string Animator::currentState(int layer) const {
    if (layer < 0 || layer >= layerCount() || run_[layer].current < 0) return {};
    return layers_[layer].states[run_[layer].current].name;
}

std::string Animator::nextState(int layer) const {
    if (layer < 0 || layer >= layerCount() || run_[layer].next < 0) return {};
    return layers_[layer].states[run_[layer].next].name;
}

bool Animator::inTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && run_[layer].next >= 0;
}

float Animator::normalizedTime(int layer) const {
    if (layer < 0 || layer >= layerCount() || run_[layer].current < 0) return 0.0f;
    const AnimState& st = layers_[layer].states[run_[layer].current];
    float len = st.clip && st.clip->length > 0 ? st.clip->length : 1.0f;
    return run_[layer].time / len;
}

float Animator::stateRate(const AnimState& s) const {
    float r = speed * s.speed;
    // A speed parameter that is missing or not a float reads as 0 and freezes the state's time.
    // With animator speed 1, state speed 2 and parameter 0.5 the rate is 1.
    if (!s.speedParameter.empty()) r *= getFloat(s.speedParameter);
    // Rates are summed into the state's time, where a single NaN would stay for good.
    return std::isfinite(r) ? r : 0.0f;
}

void Animator::startTransition(int layer, int target, float duration, float startTime) {
    LayerState& r = run_[layer];
    if (r.next >= 0) {  // a running fade is finished first
        // The old target becomes the state to fade from, at the time it had reached; the partly
        // blended pose is not carried over.
        r.current = r.next;
        r.time = r.nextTime;
        r.next = -1;
    }
    // Zero, negative and NaN durations cut at once. A running fade therefore has a duration above
    // zero, which update divides by.
    if (!(duration > 0)) {
        r.current = target;
        r.time = startTime;
        return;
    }
    r.next = target;
    r.nextTime = startTime;
    r.fadeElapsed = 0;
    r.fadeDuration = duration;
}

// All conditions must hold, and an empty list passes. If and IfNot read the flag that bools and
// triggers share; the other modes compare a number.
bool Animator::conditionsHold(const AnimTransition& t) const {
    for (const AnimCondition& c : t.conditions) {
        const Param* p = nullptr;
        for (const Param& q : params_)
            if (q.name == c.parameter) p = &q;
        if (!p) {
            warnOnce("no parameter '" + c.parameter + "'");
            // An unknown parameter blocks the transition instead of being read as 0.
            return false;
        }
        float v = p->type == AnimParamType::Float ? p->f : static_cast<float>(p->i);
        bool flag = p->b;
        switch (c.mode) {
            case AnimConditionMode::If:
                if (!flag) return false;
                break;
            case AnimConditionMode::IfNot:
                if (flag) return false;
                break;
            case AnimConditionMode::Greater:
                // The negated test makes a NaN value fail the condition.
                if (!(v > c.threshold)) return false;
                break;
            case AnimConditionMode::Less:
                if (!(v < c.threshold)) return false;
                break;
            case AnimConditionMode::Equals:
                if (!(v == c.threshold)) return false;
                break;
            case AnimConditionMode::NotEqual:
                if (v == c.threshold) return false;
                break;
        }
    }
    return true;
}

// Called only once a transition is certain to fire, so a trigger stays set while another condition
// or the exit time holds it back. Bools keep their value.
void Animator::consumeTriggers(const AnimTransition& t) {
    for (const AnimCondition& c : t.conditions)
        for (Param& p : params_)
            if (p.name == c.parameter && p.type == AnimParamType::Trigger) p.b = false;
}

void Animator::evaluateTransitions(int layer) {
    LayerState& r = run_[layer];
    // Nothing is tested during a fade, so triggers set meanwhile wait for its end.
    if (r.next >= 0 || r.current < 0) return;
    const AnimLayer& l = layers_[layer];
    const std::string& cur = l.states[r.current].name;
    // Transitions from any state come first, then the current state's, each in the order added.
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimTransition& t : l.transitions) {
            bool any = t.from.empty();
            // Pass 0 keeps transitions with an empty source, pass 1 those whose source equals the
            // current state's plain name.
            if (pass == 0 ? !any : (any || t.from != cur)) continue;
            // Without conditions or exit time a transition could never settle; it never fires.
            if (t.conditions.empty() && !t.hasExitTime) continue;
            int target = findState(layer, t.to);
            if (target < 0) {
                warnOnce("no state '" + t.to + "'");
                continue;
            }
            // Otherwise a bool that stays true would restart its own state again and again.
            // Transitions that name their source may lead back to it.
            if (any && target == r.current && !t.canTransitionToSelf) continue;
            // Exit time is in cycles and the count does not wrap: 0.9 on a 2 s clip is reached at
            // 1.8 s and stays reached in later loops.
            if (t.hasExitTime && normalizedTime(layer) < t.exitTime) continue;
            if (!conditionsHold(t)) continue;
            consumeTriggers(t);
            startTransition(layer, target, t.duration, 0.0f);
            return;
        }
    }
}

ClipPose Animator::evaluateState(int layer, int state, float time) const {
    ClipPose pose;
    if (state < 0) return pose;
    const AnimState& s = layers_[layer].states[state];
    // A state without a clip or pose function yields an empty pose, which leaves its parts at
    // rest; calling an empty function would throw.
    if (!s.clip || !s.clip->pose) return pose;
    float len = s.clip->length > 0 ? s.clip->length : 1.0f;
    ClipContext c;
    // Clips that do not loop hold their end pose. Looping ones receive the unwrapped time and must
    // repeat by themselves.
    c.time = s.clip->loop ? time : std::min(time, len);
    c.normalizedTime = c.time / len;
    c.animator = this;
    s.clip->pose(pose, c);
    return pose;
}

// For each layer in turn, advances time, finishes a due fade, tests transitions, then mixes the
// layer's pose over those below. The figure is written once, after the last layer.
void Animator::update(float dt) {
    if (ragdoll_ || layers_.empty()) return;
    // A bad step counts as 0, so the figure is still posed but time stands still.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    ClipPose final;
    for (int i = 0; i < layerCount(); ++i) {
        LayerState& r = run_[i];
        const AnimLayer& l = layers_[i];
        // The state being left keeps running during a fade, so both sides of the blend move.
        if (r.current >= 0) r.time += dt * stateRate(l.states[r.current]);
        if (r.next >= 0) {
            r.nextTime += dt * stateRate(l.states[r.next]);
            r.fadeElapsed += dt;
            if (r.fadeElapsed >= r.fadeDuration - 1e-5f) {  // summed frame times fall just short
                r.current = r.next;
                // The new state keeps the time it reached while fading in, so its motion does not
                // jump.
                r.time = r.nextTime;
                r.next = -1;
            }
        }
        // Runs after a finished fade is settled, so the next transition can start in the same
        // frame. A fade begun here has 0 elapsed and still shows the old pose.
        evaluateTransitions(i);

        float w = layerWeight(i);
        // A layer with no weight is not posed, but its time and transitions have already advanced
        // and may have consumed triggers.
        if (i > 0 && w <= 0) continue;
        ClipPose pose = evaluateState(i, r.current, r.time);
        if (r.next >= 0)
            pose =
                ClipPose::blend(pose, evaluateState(i, r.next, r.nextTime), r.fadeElapsed / r.fadeDuration);
        if (i == 0) {
            final = std::move(pose);
            continue;
        }
        for (auto& [name, p] : pose.parts()) {
            // A part that no lower layer posed is added at rest, so the mix below starts from the
            // rest pose.
            PartPose& base = final.at(name);
            if (l.additive) {
                if (p.hasRotation)
                    base.rotation =
                        (base.rotation * Quat::slerp(Quat::identity(), p.rotation, w)).normalized();
                // Additive layers add a share of their motion: at weight 0.5, an offset of 0.4
                // adds 0.2.
                if (p.hasOffset) base.offset = base.offset + p.offset * w;
            } else {
                // Other layers pull the result toward their own pose: at weight 0.25, a base
                // offset of 0.2 and a layer offset of 0.6 give 0.3. Weight 1 replaces it.
                if (p.hasRotation) base.rotation = Quat::slerp(base.rotation, p.rotation, w);
                if (p.hasOffset) base.offset = Vec3::lerp(base.offset, p.offset, w);
            }
            // applyPose ignores a rotation or offset whose flag is unset, so the flags must be
            // merged too.
            base.hasRotation = base.hasRotation || p.hasRotation;
            base.hasOffset = base.hasOffset || p.hasOffset;
        }
    }
    applyPose(final);
}

Animator::Part* Animator::bindPart(const std::string& name) {
    auto it = parts_.find(name);
    // Failed lookups are cached as well, with no object, so the search through the children is not
    // repeated each frame.
    if (it != parts_.end()) return it->second.object ? &it->second : nullptr;
    SceneObject* o = object().name == name ? &object() : object().findDeep(name);
    Part part;
    if (o) {
        part.object = o;
        // Rest is whatever pose the part has at its first binding, so this must happen before
        // applyPose first moves it.
        part.restRotation = o->localRotation();
        part.restPosition = o->localPosition();
    } else {
        warnOnce("no part '" + name + "'");
    }
    Part& stored = parts_[name] = part;
    return o ? &stored : nullptr;
}

void Animator::applyPose(const ClipPose& pose) {
    // Binding can insert into parts_, so it is finished before the loop below walks that map.
    for (auto& [name, p] : pose.parts()) bindPart(name);
    // Parts a clip posed earlier but not now go back to rest.
    for (auto& [name, part] : parts_) {
        SceneObject* o = part.object.get();
        if (!o) continue;
        const PartPose* p = pose.find(name);
        Quat rot = part.restRotation;
        Vec3 pos = part.restPosition;
        // Built from the stored rest pose, not the part's present one, so rotations do not pile up
        // from frame to frame.
        if (p && p->hasRotation) rot = (part.restRotation * p->rotation).normalized();
        if (p && p->hasOffset) pos = pos + p->offset;
        // Unchanged values are not written again, which spares the object needless transform
        // updates.
        if (!(o->localRotation() == rot)) o->setLocalRotation(rot);
        if (!(o->localPosition() == pos)) o->setLocalPosition(pos);
    }
}

void Animator::onFrame() { update(time().deltaTime); }

}  // namespace eng
