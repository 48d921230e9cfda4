// A world with an interface system, a fake texture store and one canvas, for interface tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/render/DrawList2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

// Keeps the textures in memory so tests can look at what was uploaded.
class FakeTextureStore : public eng::TextureStore {
public:
    struct Tex {
        int w, h;
        std::vector<uint8_t> rgba;
    };
    eng::TextureId createTexture(int w, int h, const uint8_t* rgba, bool) override {
        eng::TextureId id = next_++;
        textures[id] = {w, h, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(w) * h * 4)};
        return id;
    }
    void updateTexture(eng::TextureId id, int x, int y, int w, int h, const uint8_t* rgba) override {
        ++updates;
        auto it = textures.find(id);
        if (it == textures.end()) return;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w * 4; ++c)
                it->second.rgba[(static_cast<size_t>(y + r) * it->second.w) * 4 + x * 4 + c] =
                    rgba[(r * w) * 4 + c];
    }
    void destroyTexture(eng::TextureId id) override { textures.erase(id); }
    std::map<eng::TextureId, Tex> textures;
    int updates = 0;

private:
    eng::TextureId next_ = 1;
};

class UiFixture : public ::testing::Test {
protected:
    UiFixture() : ui(world.system<eng::UiSystem>()) {  // NOLINT
        ui.setTextureStore(&store);
        ui.setScreenSize({1920, 1080});
        ui.useInput = false;
        canvasObj = world.createObject("Canvas");
        canvas = canvasObj->addComponent<eng::Canvas>();
    }
    // A child element with a size, centred on its parent by default.
    eng::RectTransform* element(const char* name, eng::SceneObject* parent, eng::Vec2 size,
                                eng::Vec2 pos = {0, 0}) {
        eng::SceneObject* o = world.createObject(name, parent ? parent : canvasObj);
        auto* rt = o->addComponent<eng::RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = pos;
        return rt;
    }
    eng::DrawList2D draw() {
        eng::DrawList2D l;
        ui.buildDrawList(l);
        return l;
    }
    // One frame of one pointer.
    void pointer(int id, eng::Vec2 p, bool held, bool pressed, bool released, eng::Vec2 scroll = {}) {
        eng::UiSystem::PointerSample s;
        s.id = id;
        s.position = p;
        s.held = held;
        s.pressed = pressed;
        s.released = released;
        s.scroll = scroll;
        ui.processPointers({s});
    }
    void down(eng::Vec2 p, int id = 0) { pointer(id, p, true, true, false); }
    void move(eng::Vec2 p, int id = 0) { pointer(id, p, true, false, false); }
    void up(eng::Vec2 p, int id = 0) { pointer(id, p, false, false, true); }

    FakeTextureStore store;  // outlives the world, whose fonts release their atlas into it
    eng::World world;
    eng::UiSystem& ui;
    eng::SceneObject* canvasObj;
    eng::Canvas* canvas;
};

}  // namespace uitest
