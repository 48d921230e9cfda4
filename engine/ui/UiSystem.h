// The interface's world system: finds the canvases, sends pointer events to their elements
// (from Input, once a frame before the behaviours' callbacks), answers whether a pointer is over
// the interface, keeps the fonts and the text focus, and fills the frame's 2D draw list.
//   if (UiSystem::pointerOverInterface(world, touch.fingerId)) return;
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"
#include "engine/ui/Affine2.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Canvas;
class FontLibrary;
class Graphic;
class InputField;

class UiSystem final : public WorldSystem {
public:
    UiSystem();
    explicit UiSystem(World& world);
    ~UiSystem() override;

    // Reads the pointers from Input (when useInput) and sends the events.
    void beginFrame() override;
    // Fills drawList() with every canvas when fillOwnDrawList is on (the application usually hands
    // buildDrawList to the renderer's overlay instead, so nothing is built twice).
    void render() override;
    bool fillOwnDrawList = false;

    // --- screen and renderer ---
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(Vec2 pixels);
    // Where glyph atlases are kept; without one, glyphs are laid out but draw with the white texture.
    void setTextureStore(TextureStore* store);
    TextureStore* textureStore() const { return store_; }
    FontLibrary& fonts();
    const DrawList2D& drawList() const { return drawList_; }
    // Appends every canvas, in sort order, to out.
    void buildDrawList(DrawList2D& out);

    // --- pointers ---
    struct PointerSample {
        int id = -1;
        Vec2 position;
        bool held = false;
        bool pressed = false;   // went down this frame
        bool released = false;  // went up this frame
        Vec2 scroll;
    };
    bool useInput = true;
    // Sends the events of one frame's pointers (called by beginFrame with Input's state).
    void processPointers(const std::vector<PointerSample>& samples);
    // Topmost element that catches touches at a pixel, or null.
    SceneObject* raycast(Vec2 pixels);
    // Whether the pointer (-1 mouse, 0.. fingers) was over an element this frame.
    bool isPointerOverInterface(int pointerId = -1) const;
    bool isAnyPointerOverInterface() const;
    // Tolerates a world without an interface (false).
    static bool pointerOverInterface(World& world, int pointerId = -1);
    Vec2 pointerPosition(int pointerId) const;

    // --- text focus ---
    InputField* focusedField() const;
    void setFocus(InputField* field);
    // Pasted text; the application wires the platform clipboard here.
    std::function<std::string()> clipboardText;

    // Root canvases of both scenes, in drawing order.
    std::vector<Canvas*> canvases() const;

    // One drawn element with the layout of its frame (used by drawing and hit testing).
    struct Item {
        Graphic* graphic;
        Affine2 map;
        Rect rect;
        float alpha;
        bool clipped;
        Rect clip;
        bool touchable;
        float canvasScale;
    };
    std::vector<Item> collectItems();

private:
    struct Track {
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
        Vec2 pressPos, lastPos;
        std::vector<Ref<SceneObject>> hover;  // the hit object and its ancestors
        Ref<SceneObject> press, click, drag;
        bool seen = false;
        bool overUi = false;
    };
    void updateHover(Track& t, SceneObject* hit, const PointerEvent& e);
    void release(Track& t, const PointerEvent& e, SceneObject* hit, bool touch);

    World* world_ = nullptr;
    Vec2 screen_{1280.0f, 720.0f};
    TextureStore* store_ = nullptr;
    std::unique_ptr<FontLibrary> fonts_;
    DrawList2D drawList_;
    std::map<int, Track> tracks_;
    Ref<Behaviour> focus_;
};

}  // namespace eng
