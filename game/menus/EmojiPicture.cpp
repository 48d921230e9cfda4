// Emoji pictures cached per texture store (the one store of the running program).
#include "game/menus/EmojiPicture.h"

#include <map>
#include <utility>

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/EmojiRaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace taxi {

// Rasterizes an emoji into a texture the first time it is asked for and reuses that texture
// afterwards. Without a texture store, or when rasterizing fails, the image is disabled and false
// returned; a failure isn't cached, so the next call tries again.
bool EmojiPicture::show(eng::Image& image, const std::string& emoji) {
    eng::UiSystem* ui = image.world().findSystem<eng::UiSystem>();
    eng::TextureStore* store = ui ? ui->textureStore() : nullptr;
    if (!store) {
        image.setEnabled(false);
        return false;
    }
    // Keyed by store as well, since a texture id belongs to the store that created it.
    static std::map<std::pair<eng::TextureStore*, std::string>, eng::TextureId> cache;
    auto key = std::make_pair(store, emoji);
    auto it = cache.find(key);
    if (it == cache.end()) {
        eng::EmojiBitmap bm;
        if (!eng::rasterizeEmoji(emoji, bm)) {
            image.setEnabled(false);
            return false;
        }
        it = cache.emplace(key, store->createTexture(bm.width, bm.height, bm.rgba.data(), true)).first;
    }
    image.setPicture(it->second);
    // A leftover tint would discolour the emoji.
    image.color = eng::Color::white();
    image.setEnabled(true);
    return true;
}

}  // namespace taxi
