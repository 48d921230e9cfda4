// Canvas walk, hit testing and pointer event dispatch.
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <functional>

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace eng {

namespace {

// Flattens the live canvases into one list of items ordered back to front, which drawing walks
// forwards and hit testing walks backwards, so the topmost graphic wins. Once a frame beginFrame
// turns mouse and touch state into samples, and processPointers compares each sample with the
// Track kept under its pointer id to decide which hover, press, drag, click and scroll events to
// send. Receivers are looked up from the hit object towards the root. Tracks and the text focus
// outlive a frame, so they hold objects through Ref, which turns empty when the object is
// destroyed.
bool live(const Behaviour* b) { return b && !b->destroyed() && b->isActiveAndEnabled(); }

// Components of o that implement H and are active.
template <class H>
std::vector<H*> handlersOn(SceneObject* o) {
    std::vector<H*> out;
    // Null is accepted here, so a pointer that hits nothing needs no check in the callers.
    if (!o || o->pendingDestroy()) return out;
    for (int i = 0; i < o->componentCount(); ++i) {
        Behaviour* b = o->componentAt(i);
        if (!live(b)) continue;
        if (H* h = dynamic_cast<H*>(b)) out.push_back(h);
    }
    return out;
}

// First object from o upwards with a handler of type H.
template <class H>
SceneObject* handlerObject(SceneObject* o) {
    // The search starts at o itself. Inactive handlers do not count, so an object whose only
    // handler is disabled lets the event pass on to its ancestors.
    for (; o; o = o->parent())
        if (!handlersOn<H>(o).empty()) return o;
    return nullptr;
}

// Calls f on the active H handlers of o alone; going up the tree is handlerObject's job. The
// handler list is gathered before the first call, and the Ref is tested before each one because a
// handler may destroy the object.
template <class H, class F>
void sendTo(SceneObject* o, F&& f) {
    Ref<SceneObject> keep(o);
    for (H* h : handlersOn<H>(o)) {
        if (!keep) return;  // destroyed by an earlier handler
        f(*h);
    }
}

// Overlap of two rectangles: {0,0,100,50} and {80,20,100,100} give {80,20,20,30}. Without an
// overlap the size is clamped to 0 instead of going negative, and buildDrawList skips such a clip.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Axis-aligned box around r after mapping its four corners. For a rotated element the box is
// larger than the element: a 100 by 100 square turned by 45 degrees gets a box about 141 wide.
Rect boundsOf(const Affine2& m, const Rect& r) {
    Vec2 c[4] = {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
                 m.apply({r.x, r.yMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Without a world, canvases() is empty and beginFrame returns at once.
UiSystem::UiSystem() = default;

UiSystem::UiSystem(World& world) : world_(&world) {
    // Input must poll before the interface reads it in the same frame.
    world.system<Input>();
}

UiSystem::~UiSystem() = default;

void UiSystem::setScreenSize(Vec2 pixels) {
    // A size with a zero or negative side is ignored and the last good one stays.
    if (pixels.x > 0 && pixels.y > 0) screen_ = pixels;
}

void UiSystem::setTextureStore(TextureStore* store) {
    store_ = store;
    // An existing library is told of the new store; one not made yet receives store_ when fonts()
    // first creates it.
    if (fonts_) fonts_->setTextureStore(store);
}

FontLibrary& UiSystem::fonts() {
    if (!fonts_) fonts_ = std::make_unique<FontLibrary>(store_);
    return *fonts_;
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    if (!world_) return out;
    // The interface of a scene still being built neither shows nor takes touches yet.
    Scene* building = world_->sceneBuildPending() ? &world_->activeScene() : nullptr;
    for (Canvas* c : world_->instances<Canvas>()) {
        if (!live(c) || &c->object().scene() == building) continue;
        // A canvas inside another one is drawn as part of it.
        SceneObject* p = c->object().parent();
        if (p && p->getComponentInParent<Canvas>()) continue;
        out.push_back(c);
    }
    // The stable sort leaves canvases with equal sortOrder in the order in which the world lists
    // them.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

// Walks each root canvas depth first and adds an object's graphics before those of its children,
// so children and later siblings lie on top. Map, rectangle, alpha, touch and clip are handed down
// by value, so a change made for one branch never reaches its siblings.
std::vector<UiSystem::Item> UiSystem::collectItems() {
    std::vector<Item> items;
    for (Canvas* canvas : canvases()) {
        float scale = canvas->scaleFactor();
        // A std::function, because the lambda has to call itself by name.
        std::function<void(SceneObject*, const Affine2&, const Rect&, float, bool, bool, const Rect&, bool)>
            visit;
        visit = [&](SceneObject* o, const Affine2& parentMap, const Rect& parentRect, float alpha, bool touch,
                    bool clipped, const Rect& clip, bool isRoot) {
            // An inactive object takes its whole subtree out of both drawing and hit testing.
            if (!o->activeSelf() || o->pendingDestroy()) return;
            // An object without a RectTransform hands its parent's layout on to its children
            // unchanged.
            Affine2 map = parentMap;
            Rect rect = parentRect;
            if (RectTransform* rt = o->getComponent<RectTransform>()) {
                // Only the root takes its layout from the canvas. A nested canvas is visited with
                // isRoot false, so it is laid out like any other element and keeps the outer
                // canvas's scale.
                if (isRoot) {
                    map = canvas->rootMap();
                    rect = canvas->rootRect();
                } else {
                    rect = RectTransform::rectIn(*rt, parentRect);
                    map = RectTransform::mapIn(*rt, parentMap, parentRect);
                }
            }
            // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25, while a group with
            // ignoreParentGroups starts again at 0.5. Touch needs the consent of every group on
            // the way down, unless such a group resets it. The two are independent, so alpha 0
            // does not by itself stop touches.
            for (FadeGroup* g : o->getComponents<FadeGroup>()) {
                if (!g->enabled()) continue;
                float a = std::clamp(g->alpha, 0.0f, 1.0f);
                alpha = g->ignoreParentGroups ? a : alpha * a;
                touch = (g->ignoreParentGroups ? true : touch) && g->blocksTouches;
            }
            bool childClipped = clipped;
            Rect childClip = clip;
            // Nested clips can only shrink the visible area. The object's own graphics are clipped
            // too, since the items below store childClip.
            if (RectTransform* rt = o->getComponent<RectTransform>(); rt && rt->clipChildren) {
                Rect mine = boundsOf(map, rect);
                childClip = clipped ? intersect(clip, mine) : mine;
                childClipped = true;
            }
            for (int i = 0; i < o->componentCount(); ++i) {
                auto* g = dynamic_cast<Graphic*>(o->componentAt(i));
                // A disabled graphic is left out, but the children of its object are still
                // visited.
                if (!g || g->destroyed() || !g->enabled()) continue;
                items.push_back({g, map, rect, alpha, childClipped, childClip, touch, scale});
            }
            // Children are copied: a graphic may not change the tree, but be safe.
            std::vector<SceneObject*> kids = o->children();
            for (SceneObject* c : kids) visit(c, map, rect, alpha, touch, childClipped, childClip, false);
        };
        visit(&canvas->object(), Affine2{}, Rect{0, 0, screen_.x, screen_.y}, 1.0f, true, false, Rect{},
              true);
    }
    return items;
}

void UiSystem::buildDrawList(DrawList2D& out) {
    for (Item& it : collectItems()) {
        // Fully faded items are skipped for drawing only; hit testing does not look at alpha.
        if (it.alpha <= 0.0f) continue;
        if (it.clipped && (it.clip.width <= 0 || it.clip.height <= 0)) continue;
        UiDrawContext ctx{out, it.map, it.rect, it.alpha, it.clipped ? &it.clip : nullptr, it.canvasScale,
                          this};
        it.graphic->populate(ctx);
    }
}

void UiSystem::render() {
    if (!fillOwnDrawList) return;
    // buildDrawList only appends, so the last frame's content has to go first.
    drawList_.clear();
    buildDrawList(drawList_);
}

// Lays everything out anew on each call, so the answer fits the tree as it is now and costs a full
// canvas walk.
SceneObject* UiSystem::raycast(Vec2 pixels) {
    std::vector<Item> items = collectItems();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->touchable || !it->graphic->raycastTarget) continue;
        if (it->clipped && !it->clip.contains(pixels)) continue;
        // A map squashed flat, for example by a scale of 0, cannot turn pixels back into local
        // coordinates.
        if (!it->map.invertible()) continue;
        Vec2 local = it->map.inverse().apply(pixels);
        if (it->graphic->hitTest(local, it->rect)) return &it->graphic->object();
    }
    return nullptr;
}

// Answers from the last processPointers call without a new hit test. A pointer with no track
// counts as not over the interface.
bool UiSystem::isPointerOverInterface(int pointerId) const {
    auto it = tracks_.find(pointerId);
    return it != tracks_.end() && it->second.overUi;
}

bool UiSystem::isAnyPointerOverInterface() const {
    for (auto& [id, t] : tracks_)
        if (t.overUi) return true;
    return false;
}

bool UiSystem::pointerOverInterface(World& world, int pointerId) {
    UiSystem* ui = world.findSystem<UiSystem>();
    return ui && ui->isPointerOverInterface(pointerId);
}

Vec2 UiSystem::pointerPosition(int pointerId) const {
    auto it = tracks_.find(pointerId);
    return it == tracks_.end() ? Vec2{} : it->second.lastPos;
}

// The cast holds because setFocus is the only place that assigns focus_, and it takes an
// InputField.
InputField* UiSystem::focusedField() const { return static_cast<InputField*>(focus_.get()); }

void UiSystem::setFocus(InputField* field) {
    InputField* old = focusedField();
    if (old == field) return;
    // Focus moves before the old field is told, so a focusedField() call inside onFocusLost
    // already sees the new one.
    focus_ = field;
    if (old) old->onFocusLost();
    if (world_)
        if (Input* in = world_->findSystem<Input>()) in->setTextInputActive(field != nullptr);
}

void UiSystem::beginFrame() {
    if (!world_ || !useInput) return;
    Input* in = world_->findSystem<Input>();
    if (!in) return;
    std::vector<PointerSample> samples;
    bool mouseActive = in->mousePresent() || in->mouseButton(MouseButton::Left) ||
                       in->mouseButtonDown(MouseButton::Left) || in->mouseButtonUp(MouseButton::Left);
    // A captured pointer is mouse look, not a pointer on the interface.
    if (mouseActive && !in->mouseEmulatesTouch && !in->pointerCaptured()) {
        PointerSample m;
        // Negative marks the mouse; processPointers treats ids from 0 up as fingers.
        m.id = -1;
        m.position = in->mousePosition();
        m.held = in->mouseButton(MouseButton::Left);
        m.pressed = in->mouseButtonDown(MouseButton::Left);
        m.released = in->mouseButtonUp(MouseButton::Left);
        m.scroll = in->scrollDelta();
        samples.push_back(m);
    }
    for (const Touch& t : in->touches()) {
        PointerSample s;
        s.id = t.fingerId;
        s.position = t.position;
        s.pressed = t.phase == TouchPhase::Began;
        s.released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
        s.held = !s.released;
        samples.push_back(s);
    }
    processPointers(samples);
}

// Compares the chain from the hit object to its root with last frame's chain and tells only the
// difference. Moving between two buttons of one panel sends an exit and an enter to the buttons
// and nothing to the panel. Exits run from the inside out, enters from the outside in.
void UiSystem::updateHover(Track& t, SceneObject* hit, const PointerEvent& e) {
    std::vector<SceneObject*> now;
    for (SceneObject* o = hit; o; o = o->parent()) now.push_back(o);
    std::vector<SceneObject*> before;
    for (auto& r : t.hover)
        if (r) before.push_back(r.get());
    auto has = [](const std::vector<SceneObject*>& v, SceneObject* o) {
        return std::find(v.begin(), v.end(), o) != v.end();
    };
    for (SceneObject* o : before)
        if (!has(now, o)) sendTo<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.onPointerExit(e); });
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (!has(before, *it))
            sendTo<PointerEnterHandler>(*it, [&](PointerEnterHandler& h) { h.onPointerEnter(e); });
    t.hover.clear();
    for (SceneObject* o : now) t.hover.emplace_back(o);
}

// Ends a press in a fixed order: up, click, end of drag. The flags and Refs are cleared only
// afterwards, because the sends still need them.
void UiSystem::release(Track& t, const PointerEvent& e, SceneObject* hit, bool touch) {
    if (SceneObject* p = t.press.get())
        sendTo<PointerUpHandler>(p, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    // Press and release must lead to the same click handler, not the same graphic: pressing a
    // button's label and releasing on its icon still clicks the button.
    if (t.eligibleForClick && t.click && handlerObject<PointerClickHandler>(hit) == t.click.get())
        sendTo<PointerClickHandler>(t.click.get(), [&](PointerClickHandler& h) { h.onPointerClick(e); });
    if (t.dragging && t.drag) sendTo<DragHandler>(t.drag.get(), [&](DragHandler& h) { h.onEndDrag(e); });
    t.down = t.dragging = t.eligibleForClick = false;
    t.press.reset();
    t.click.reset();
    t.drag.reset();
    // A lifted finger no longer hovers anything.
    if (touch) updateHover(t, nullptr, e);
}

void UiSystem::processPointers(const std::vector<PointerSample>& samples) {
    for (auto& [id, t] : tracks_) t.seen = false;
    // One layout serves all pointers of this call. Handlers may destroy graphics in the meantime,
    // hence the destroyed() test in hitAt.
    std::vector<Item> items = collectItems();
    auto hitAt = [&](Vec2 px) -> SceneObject* {
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (!it->touchable || !it->graphic->raycastTarget || it->graphic->destroyed()) continue;
            if (it->clipped && !it->clip.contains(px)) continue;
            if (!it->map.invertible()) continue;
            if (it->graphic->hitTest(it->map.inverse().apply(px), it->rect)) return &it->graphic->object();
        }
        return nullptr;
    };
    for (const PointerSample& s : samples) {
        Track& t = tracks_[s.id];
        t.seen = true;
        bool touch = s.id >= 0;
        SceneObject* hit = hitAt(s.position);
        PointerEvent e;
        e.pointerId = s.id;
        e.position = s.position;
        // A finger that was not down has no earlier position to measure from, so its delta is
        // zero.
        e.delta = (t.down || !touch) ? s.position - t.lastPos : Vec2{};
        e.scrollDelta = s.scroll;
        e.hit = hit;
        t.overUi = hit != nullptr;

        // Touches hover only while down (and in the frame they go down).
        if (!touch || s.held || s.pressed) updateHover(t, hit, e);

        if (s.pressed && !t.down) {
            t.down = true;
            t.pressPos = t.lastPos = s.position;
            e.pressPosition = s.position;
            e.delta = {};
            SceneObject* downObj = handlerObject<PointerDownHandler>(hit);
            SceneObject* clickObj = handlerObject<PointerClickHandler>(hit);
            // With no down handler on the way up, the click object stands in and receives the up
            // event.
            t.press = downObj ? downObj : clickObj;
            t.click = clickObj;
            // The drag target is fixed at the press and keeps receiving the drag after the pointer
            // has left it.
            t.drag = handlerObject<DragHandler>(hit);
            t.eligibleForClick = true;
            t.dragging = false;
            // Touching anything but the focused field ends its editing.
            if (InputField* f = focusedField()) {
                bool onField = hit && (hit == &f->object() || hit->isChildOf(&f->object()));
                if (!onField) setFocus(nullptr);
            }
            if (downObj)
                sendTo<PointerDownHandler>(downObj, [&](PointerDownHandler& h) { h.onPointerDown(e); });
        }
        e.pressPosition = t.pressPos;

        // A drag cannot start in the frame of the press itself.
        if (t.down && !s.pressed) {
            if (t.drag && !t.dragging) {
                float threshold = 10.0f;
                auto hs = handlersOn<DragHandler>(t.drag.get());
                if (!hs.empty()) threshold = hs.front()->dragThreshold();
                // With a threshold of 10, a press at (100,100) starts dragging at (106,108),
                // exactly 10 away, but not at (106,106). The second test keeps a threshold of 0
                // from starting a drag without movement.
                if ((s.position - t.pressPos).length() >= threshold &&
                    (s.position - t.pressPos).length() > 0.0f) {
                    t.dragging = true;
                    e.dragging = true;
                    sendTo<DragHandler>(t.drag.get(), [&](DragHandler& h) { h.onBeginDrag(e); });
                    // A drag taken by another object cancels the press.
                    if (t.press && t.press.get() != t.drag.get()) {
                        sendTo<PointerUpHandler>(t.press.get(),
                                                 [&](PointerUpHandler& h) { h.onPointerUp(e); });
                        t.press.reset();
                    }
                    t.eligibleForClick = false;
                }
            }
            // In the frame a drag begins, onDrag follows onBeginDrag, so the movement that crossed
            // the threshold is not lost.
            if (t.dragging && t.drag && (s.position - t.lastPos).sqrLength() > 0.0f) {
                e.dragging = true;
                sendTo<DragHandler>(t.drag.get(), [&](DragHandler& h) { h.onDrag(e); });
            }
        }

        // Runs after the drag step, so the last movement arrives before onEndDrag. A press and
        // release within one sample still give a full click.
        if (t.down && (s.released || !s.held)) release(t, e, hit, touch);

        if (s.scroll.sqrLength() > 0.0f)
            if (SceneObject* o = handlerObject<ScrollHandler>(hit))
                sendTo<ScrollHandler>(o, [&](ScrollHandler& h) { h.onScroll(e); });
        // Must come last, since the delta and the movement test above need the previous position.
        t.lastPos = s.position;
    }
    // Pointers that vanished without a release (lost focus, backend change) are let go.
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        if (!it->second.seen) {
            PointerEvent e;
            e.pointerId = it->first;
            e.position = it->second.lastPos;
            // A null hit matches no click handler, so a vanished pointer gets its up and end of
            // drag but never a click.
            if (it->second.down) release(it->second, e, nullptr, true);
            updateHover(it->second, nullptr, e);
            it = tracks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
