// Panel, popup, stagger and badge animations built from real-clock tweens.
#include "game/menus/UIAnimator.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "game/audio/SoundManager.h"
#include "game/menus/PanelRestPose.h"
#include "game/menus/UIButtonJuice.h"

namespace taxi {

using eng::Ease;
using eng::RectTransform;
using eng::UiTweens;
using eng::Vec2;
using eng::Vec3;

namespace {
// Moves interface elements with chains of tweens, where the completion of one step starts the
// next. Panel and popup animations first cancel what runs on the element, then take its resting
// scale and position from a PanelRestPose. That pose stays marked as moving until the last step
// ends, so an animation cut short does not turn its halfway state into the new resting pose.
// StaggerIn is a series of delayed PanelOpen calls, while badges pop and then pulse around a scale
// of one without a rest pose. Callbacks hold the elements by Ref and check them, since an element
// may be gone by then.
void playSound(SoundManager::SoundType t) {
    if (auto* sm = SoundManager::Instance.get()) sm->PlaySFX(t);
}
}  // namespace

eng::Tweens& UIAnimator::TweensOf(RectTransform& rt) { return rt.world().system<eng::Tweens>(); }

// A scale of practically zero, such as a bounce starts from, would make every target computed from
// it zero and keep the element invisible, so it counts as one. The limit applies to the squared
// length: 0.00001 on each axis gives 3e-10, which is above 1e-10 and is kept.
Vec3 UIAnimator::BaseScale(const RectTransform& rt) {
    Vec3 s = rt.localScale();
    return s.sqrLength() < 1e-10f ? Vec3::one() : s;
}

eng::FadeGroup& UIAnimator::FadeGroupOf(RectTransform& rt) {
    if (auto* g = rt.object().getComponent<eng::FadeGroup>()) return *g;
    return *rt.object().addComponent<eng::FadeGroup>();
}

void UIAnimator::Cancel(RectTransform& rt) { TweensOf(rt).cancel(&rt.object()); }

// The pose is recorded only while nothing is in progress. If a panel resting at scale 1 is closed
// while its opening has it at 0.8, the pose still says 1. Each call leaves moving set, so the
// caller has to clear it through atRest when its last step ends; until then later calls go on
// using the recorded pose.
PanelRestPose& UIAnimator::RestPoseOf(RectTransform& rt) {
    auto* pose = rt.object().getComponent<PanelRestPose>();
    if (!pose) pose = rt.object().addComponent<PanelRestPose>();
    if (!pose->moving) {
        pose->scale = BaseScale(rt);
        pose->position = rt.anchoredPosition;
    }
    pose->moving = true;
    return *pose;
}

namespace {
// Called when the kit's last tween on the element has ended on its own.
auto atRest(eng::Ref<PanelRestPose> pose) {
    return [pose] {
        if (PanelRestPose* p = pose.get()) p->moving = false;
    };
}
}  // namespace

// Starts at 80 percent of the resting scale, tilted and 40 units off the resting position,
// overshoots to 105 percent and settles. With a delay of 0.2 the main move ends at 0.6 seconds and
// the settling at 0.72.
void UIAnimator::PanelOpen(RectTransform* rt, float delay) {
    if (!rt) return;
    Cancel(*rt);
    playSound(SoundManager::SoundType::PanelOpen);  // at the call, not after the delay
    eng::FadeGroup& group = FadeGroupOf(*rt);
    PanelRestPose& pose = RestPoseOf(*rt);
    const Vec3 target = pose.scale;
    const Vec2 rest = pose.position;
    eng::Ref<PanelRestPose> poseRef(&pose);

    // The start values are written only after RestPoseOf has run, or they would be recorded as the
    // resting pose.
    rt->setLocalScale(target * 0.8f);
    rt->rotation = -3.0f;
    rt->anchoredPosition = rest + Vec2{0, 40};
    group.alpha = 0.0f;
    // Its controls wait for the fade-in, but the panel already covers what is under it.
    group.interactable = false;

    // The callbacks capture the tween system by reference, which holds because that same system is
    // what runs them.
    eng::Tweens& tw = TweensOf(*rt);
    eng::Ref<RectTransform> ref(rt);
    UiTweens::scale(tw, *rt, target * 1.05f, 0.4f)
        .setEase(Ease::OutBack)
        .setDelay(delay)
        .setRealClock()
        .setOnComplete([&tw, ref, target, poseRef] {
            // The scale chain is the one that reports the rest: its second step ends at 0.52
            // seconds after the delay, later than the position at 0.4.
            if (RectTransform* r = ref.get())
                UiTweens::scale(tw, *r, target, 0.12f)
                    .setEase(Ease::OutQuad)
                    .setRealClock()
                    .setOnComplete(atRest(poseRef));
        });
    UiTweens::rotation(tw, *rt, 1.0f, 0.4f)
        .setEase(Ease::OutBack)
        .setDelay(delay)
        .setRealClock()
        .setOnComplete([&tw, ref] {
            if (RectTransform* r = ref.get())
                UiTweens::rotation(tw, *r, 0.0f, 0.12f).setEase(Ease::OutQuad).setRealClock();
        });
    UiTweens::anchoredPosition(tw, *rt, rest, 0.4f).setEase(Ease::OutBack).setDelay(delay).setRealClock();
    eng::Ref<eng::FadeGroup> g(&group);
    // The fade ends after 0.25 seconds, so the controls already answer while the panel is still
    // settling.
    UiTweens::alpha(tw, group, 1.0f, 0.25f).setDelay(delay).setRealClock().setOnComplete([g] {
        if (eng::FadeGroup* p = g.get()) p->setTouchable(true);
    });
}

// Without an element the callback runs at once, so a caller can put its hiding there in either
// case.
void UIAnimator::PanelClose(RectTransform* rt, std::function<void()> onComplete) {
    if (!rt) {
        if (onComplete) onComplete();
        return;
    }
    Cancel(*rt);
    playSound(SoundManager::SoundType::PanelClose);
    eng::FadeGroup& group = FadeGroupOf(*rt);
    // A closing panel still takes the pointer: a second tap must not reach what is under it.
    group.interactable = false;
    PanelRestPose& pose = RestPoseOf(*rt);
    const Vec3 start = pose.scale;
    const Vec2 rest = pose.position;
    eng::Ref<PanelRestPose> poseRef(&pose);

    eng::Tweens& tw = TweensOf(*rt);
    // Scale, position and alpha all take 0.25 seconds, and the alpha tween's completion does the
    // cleaning up for the three of them.
    UiTweens::scale(tw, *rt, start * 0.92f, 0.25f).setEase(Ease::InBack).setRealClock();
    UiTweens::anchoredPosition(tw, *rt, rest - Vec2{0, 30}, 0.25f).setEase(Ease::InBack).setRealClock();
    eng::Ref<RectTransform> ref(rt);
    eng::Ref<eng::FadeGroup> g(&group);
    UiTweens::alpha(tw, group, 0.0f, 0.25f)
        .setRealClock()
        .setOnComplete([ref, g, start, rest, poseRef, onComplete] {
            // Put the panel back where it belongs: the caller hides it in onComplete.
            if (RectTransform* r = ref.get()) {
                r->setLocalScale(start);
                r->anchoredPosition = rest;
                r->rotation = 0.0f;
            }
            // The moving mark is cleared before onComplete, so an animation started by the
            // callback records the pose that was just restored.
            atRest(poseRef)();
            // Alpha and touch are restored as well, so the panel can be shown again without an
            // animation and still be visible and usable.
            if (eng::FadeGroup* p = g.get()) {
                p->alpha = 1.0f;
                p->setTouchable(true);
            }
            if (onComplete) onComplete();
        });
}

// Grows from nothing to 115 percent of the resting scale, dips to 95 and settles at 100, in steps
// of 0.22, 0.1 and 0.1 seconds: 0.42 in all after the delay.
void UIAnimator::PopupBounce(RectTransform* rt, float delay) {
    if (!rt) return;
    Cancel(*rt);
    eng::FadeGroup& group = FadeGroupOf(*rt);
    // Read before RestPoseOf, which sets moving in every case and would make each bounce look as
    // if it had cut something short.
    const auto* before = rt->object().getComponent<PanelRestPose>();
    const bool cutShort = before && before->moving;
    PanelRestPose& pose = RestPoseOf(*rt);
    const Vec3 target = pose.scale;
    eng::Ref<PanelRestPose> poseRef(&pose);
    // A bounce moves only the scale: what an open or close it cut short had moved goes back.
    if (cutShort) {
        rt->anchoredPosition = pose.position;
        rt->rotation = 0.0f;
    }
    // Zeroed only after the target was taken from the pose, as the target could not be read from
    // the scale any more.
    rt->setLocalScale(Vec3::zero());
    group.alpha = 0.0f;

    eng::Tweens& tw = TweensOf(*rt);
    eng::Ref<RectTransform> ref(rt);
    UiTweens::scale(tw, *rt, target * 1.15f, 0.22f)
        .setEase(Ease::OutBack)
        .setDelay(delay)
        .setRealClock()
        .setOnComplete([&tw, ref, target, poseRef] {
            RectTransform* r = ref.get();
            if (!r) return;
            UiTweens::scale(tw, *r, target * 0.95f, 0.1f)
                .setEase(Ease::InOutQuad)
                .setRealClock()
                .setOnComplete([&tw, ref, target, poseRef] {
                    if (RectTransform* r2 = ref.get())
                        UiTweens::scale(tw, *r2, target, 0.1f)
                            .setEase(Ease::OutQuad)
                            .setRealClock()
                            .setOnComplete(atRest(poseRef));
                });
        });
    UiTweens::alpha(tw, group, 1.0f, 0.18f).setDelay(delay).setRealClock();
}

// The delay grows only for children that are really animated: with names A, B and C, no child
// called B and a step of 0.1, A starts at 0 and C at 0.1. Only direct children are searched, and
// the first match not waiting for destruction is used.
void UIAnimator::StaggerIn(RectTransform* parent, const std::vector<std::string>& childNames,
                           float staggerDelay) {
    if (!parent) return;
    float d = 0.0f;
    for (const std::string& name : childNames) {
        eng::SceneObject* child = nullptr;
        for (eng::SceneObject* c : parent->object().children())
            if (c->name == name && !c->pendingDestroy()) {
                child = c;
                break;
            }
        if (!child) continue;
        auto* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        PanelOpen(rt, d);
        d += staggerDelay;
    }
}

// Can be called again after buttons were added: those that already have the component are left
// alone.
void UIAnimator::JuiceAllButtons(RectTransform* root) {
    if (!root) return;
    for (eng::Button* b : root->object().getComponentsInChildren<eng::Button>(true))
        if (!b->object().getComponent<UIButtonJuice>()) b->object().addComponent<UIButtonJuice>();
}

void UIAnimator::PulseAllBadges(RectTransform* root, const std::string& badgeName) {
    if (!root) return;
    for (RectTransform* rt : root->object().getComponentsInChildren<RectTransform>(true))
        if (rt->object().name == badgeName) BadgePulse(rt);
}

// Pops from zero to 1.25 and back to 1, then hands over to LoopPulse. The end scale is one,
// whatever scale the badge had before.
void UIAnimator::BadgePulse(RectTransform* badge) {
    if (!badge) return;
    Cancel(*badge);
    badge->setLocalScale(Vec3::zero());
    eng::Tweens& tw = TweensOf(*badge);
    eng::Ref<RectTransform> ref(badge);
    UiTweens::scale(tw, *badge, Vec3{1.25f, 1.25f, 1.25f}, 0.15f)
        .setEase(Ease::OutBack)
        .setRealClock()
        .setOnComplete([&tw, ref] {
            RectTransform* r = ref.get();
            if (!r) return;
            UiTweens::scale(tw, *r, Vec3::one(), 0.1f)
                .setEase(Ease::OutQuad)
                .setRealClock()
                .setOnComplete([ref] { LoopPulse(ref.get(), Vec3::one()); });
        });
}

// Swings towards 1.12 times the base after a wait of 2 seconds. It cancels nothing itself, as
// BadgePulse calls it when its own last step has completed.
void UIAnimator::LoopPulse(RectTransform* badge, const Vec3& base) {
    if (!badge) return;
    UiTweens::scale(TweensOf(*badge), *badge, base * 1.12f, 0.6f)
        .setEase(Ease::InOutSine)
        .setDelay(2.0f)
        .setPingPong()
        .setRealClock();
}

// The far end is measured from the current height, so the element should be at rest when this is
// called: at y 100 with an amplitude of 10 it swings between 100 and 110.
void UIAnimator::FloatIdle(RectTransform* rt, float amplitude, float duration) {
    if (!rt) return;
    Cancel(*rt);
    UiTweens::anchoredY(TweensOf(*rt), *rt, rt->anchoredPosition.y + amplitude, duration)
        .setEase(Ease::InOutSine)
        .setPingPong()
        .setRealClock();
}

}  // namespace taxi
