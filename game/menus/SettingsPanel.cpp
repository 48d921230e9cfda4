// The settings panel's controls and the quality presets.
#include "game/menus/SettingsPanel.h"

#include <algorithm>

#include "engine/platform/PreferenceStore.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RtlText.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundManager.h"
#include "game/common/Fa.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/StoredQualityApplier.h"
#include "game/menus/UIAnimator.h"
#include "game/progress/GameManager.h"

namespace taxi {

using eng::Color;
using eng::Ref;

namespace {
// Builds the settings panel and ties its controls to the stored values they change.
// addSettingsPanel lays out the hidden panel, and onFirstFrame attaches the handlers. Volumes go
// to the sound manager or, without one, to the preference store; quality goes to the game record
// and on to the renderer and camera; the switch for the on-screen controls is kept in the
// preference store. After a quality, full screen or touch change, Refresh reads the state back and
// updates the widgets from it.
eng::RectTransform* rectOf(eng::SceneObject* o) {
    return o ? o->getComponent<eng::RectTransform>() : nullptr;
}
// The toggles' captions order their mixed text themselves (see MenuWidgets::mixedButton).
void setCaption(eng::Button* b, const std::string& persian) {
    if (eng::Text* t = MenuWidgets::caption(b)) t->text = persian;
}
}  // namespace

// Clamped so that a record with a level out of range still gives a valid index: 5 reads as 2 and
// -1 as 0.
int SettingsPanel::StoredQuality() {
    GameManager* gm = GameManager::Instance.get();
    return gm && gm->Data ? std::clamp(gm->Data->qualityLevel, 0, 2) : 2;
}

float SettingsPanel::DrawDistance(int level) {
    static const float d[3] = {260.0f, 520.0f, 900.0f};
    return d[std::clamp(level, 0, 2)];
}

// The level is clamped before it indexes the tables below. Level 1, for example, gives a far plane
// of 520, fog from 78 to 364, at most 8 point lights and a detail scale of 0.75. Nothing is stored
// here; SetQuality does that.
void SettingsPanel::ApplyQuality(eng::World& world, int level) {
    level = std::clamp(level, 0, 2);
    eng::RenderSettings& s = world.system<eng::RenderSystem>().settings;
    const float far = DrawDistance(level);
    // The fog closes in before the far plane, so that the cut is never seen.
    s.fogEnd = far * 0.7f;
    s.fogStart = far * 0.15f;
    static const int lights[3] = {2, 8, 32};
    s.maxPointLights = lights[level];
    // Simpler models (facade relief, trees, lamps) nearer the camera on the lower settings.
    static const float detail[3] = {0.5f, 0.75f, 1.0f};
    s.detailDistanceScale = detail[level];
    // Without a main camera only the renderer's settings change.
    if (eng::Camera* cam = eng::Camera::main()) cam->farClipPlane = far;
}

// The panel object starts inactive, so the handlers are attached once it has first been opened,
// not at the start of the scene.
void SettingsPanel::onFirstFrame() {
    if (musicSlider)
        musicSlider->onValueChanged.add([](float v) {
            // The sound manager is looked up at each change instead of being captured, so the
            // slider works with or without one. Without it the clamped value is written under the
            // key that Refresh reads.
            if (auto* sm = SoundManager::Instance.get())
                sm->SetMusicVolume(v);
            else
                eng::PreferenceStore::instance().setFloat("MusicVolume", std::clamp(v, 0.0f, 1.0f));
        });
    if (sfxSlider)
        sfxSlider->onValueChanged.add([](float v) {
            if (auto* sm = SoundManager::Instance.get())
                sm->SetSFXVolume(v);
            else
                eng::PreferenceStore::instance().setFloat("SFXVolume", std::clamp(v, 0.0f, 1.0f));
        });
    // The index is captured by value, so each button keeps its own level after the loop has ended.
    for (int i = 0; i < 3; ++i)
        if (qualityButtons[i]) qualityButtons[i]->onClick.add([this, i] { SetQuality(i); });
    if (fullScreenButton) fullScreenButton->onClick.add([this] { ToggleFullScreen(); });
    if (touchControlsButton) touchControlsButton->onClick.add([this] { ToggleTouchControls(); });
    if (closeButton) closeButton->onClick.add([this] { Close(); });
    Refresh();
}

// A missing key counts as on, because the default is 1.
bool SettingsPanel::OnScreenControlsOn() {
    return eng::PreferenceStore::instance().getInt(kOnScreenControlsKey, 1) != 0;
}

// Unset entries are skipped. A missing FadeGroup is added on the first call and found again by
// later ones, which then only change its alpha and touch.
void SettingsPanel::ShowOnScreenControls(const std::vector<Ref<eng::SceneObject>>& controls, bool on) {
    for (const Ref<eng::SceneObject>& c : controls) {
        eng::SceneObject* o = c.get();
        if (!o) continue;
        auto* g = o->getComponent<eng::FadeGroup>();
        if (!g) g = o->addComponent<eng::FadeGroup>();
        g->alpha = on ? 1.0f : 0.0f;
        g->setTouchable(on);
    }
}

void SettingsPanel::Refresh() {
    auto& prefs = eng::PreferenceStore::instance();
    const SoundManager* sm = SoundManager::Instance.get();
    // Set without notifying, since otherwise merely showing the volume would run the slider's
    // handler and write the value again.
    if (musicSlider)
        musicSlider->setValueWithoutNotify(sm ? sm->musicVolume : prefs.getFloat("MusicVolume", 0.7f));
    if (sfxSlider) sfxSlider->setValueWithoutNotify(sm ? sm->sfxVolume : prefs.getFloat("SFXVolume", 1.0f));
    // The stored level is within 0..2, so exactly one of the three indices matches and at most one
    // button is highlighted.
    const int q = StoredQuality();
    for (int i = 0; i < 3; ++i)
        if (auto* b = qualityButtons[i].get())
            if (auto* img = b->object().getComponent<eng::Image>())
                img->color = i == q ? MenuWidgets::kAccent : MenuWidgets::kButton;
    eng::RenderSystem* rs = world().findSystem<eng::RenderSystem>();
    // Without a renderer or a window the caption reads as off.
    const bool full = rs && rs->window() && rs->window()->fullscreen();
    setCaption(fullScreenButton.get(), full ? "تمام صفحه: روشن" : "تمام صفحه: خاموش");
    const bool touch = OnScreenControlsOn();
    setCaption(touchControlsButton.get(),
               touch ? "دکمه‌های لمسی: روشن" : "دکمه‌های لمسی: خاموش");
}

// The panel is activated and refreshed before the animation starts, so it springs in already
// showing the current values.
void SettingsPanel::Open() {
    if (!panel) return;
    panel->setActive(true);
    Refresh();
    UIAnimator::PanelOpen(rectOf(panel.get()), 0.0f);
}

// Hiding waits for the closing animation. When the panel has no RectTransform, PanelClose runs the
// callback at once, so the panel is hidden in that case too.
void SettingsPanel::Close() {
    if (!panel) return;
    eng::PreferenceStore::instance().flush();
    // The callback runs about 0.25 seconds later, so it holds a Ref of its own and checks it
    // instead of relying on this object still being there.
    Ref<eng::SceneObject> p = panel;
    UIAnimator::PanelClose(rectOf(panel.get()), [p] {
        if (p) p->setActive(false);
    });
}

// The record is changed before Refresh, because Refresh finds the button to highlight through
// StoredQuality. Without a record the level is applied to the picture but not kept.
void SettingsPanel::SetQuality(int level) {
    level = std::clamp(level, 0, 2);
    if (GameManager* gm = GameManager::Instance.get(); gm && gm->Data) {
        gm->Data->qualityLevel = level;
        gm->SaveGame();
    }
    ApplyQuality(world(), level);
    Refresh();
}

// Refresh asks the window again, so the caption shows the state the window reports and not the one
// requested.
void SettingsPanel::ToggleFullScreen() {
    eng::RenderSystem* rs = world().findSystem<eng::RenderSystem>();
    if (rs && rs->window()) rs->window()->setFullscreen(!rs->window()->fullscreen());
    Refresh();
}

// The new choice is stored before Refresh, which reads it back for the caption. With no stored key
// the controls count as on, so the first press stores 0 and fades them out.
void SettingsPanel::ToggleTouchControls() {
    auto& prefs = eng::PreferenceStore::instance();
    const bool on = !OnScreenControlsOn();
    prefs.setInt(kOnScreenControlsKey, on ? 1 : 0);
    ShowOnScreenControls(onScreenControls, on);
    Refresh();
}

// The applier sits on the canvas and not on the panel, which is inactive until opened. The
// returned panel has an empty onScreenControls list; a caller with such controls fills it, as
// addPause does.
SettingsPanel* addSettingsPanel(eng::Scene& s, eng::SceneObject* canvas) {
    MenuWidgets ui{s};
    eng::Image* bg = ui.panel(canvas, "Panel_Settings", {0.5f, 0.5f}, {0, 0}, {1100, 1060},
                              Color{0.07f, 0.09f, 0.15f, 1.0f});
    eng::SceneObject* p = &bg->object();
    auto* sp = p->addComponent<SettingsPanel>();
    canvas->addComponent<StoredQualityApplier>();
    sp->panel = Ref<eng::SceneObject>(p);
    ui.labelAt(p, "Title", {0.5f, 1}, {0, -60}, {800, 80}, "تنظیمات", 60, MenuWidgets::kAccent);
    // Row labels hang from the top right corner and their controls from the top left, which suits
    // the right-to-left captions.
    auto row = [&](const char* name, float y, const std::string& caption) {
        ui.labelAt(p, name, {1, 1}, {-190, y}, {320, 60}, caption, 38);
    };
    // Every control 150 units high, the sliders' rows and handles too: 9 mm on a 6.5-inch 2400x1080
    // phone.
    constexpr float kFinger = 150;
    row("MusicLabel", -180, "صدای موسیقی");
    sp->musicSlider = Ref<eng::Slider>(ui.slider(p, "MusicVolume", {0, 1}, {380, -180}, {560, 28}, kFinger));
    row("SfxLabel", -335, "صدای جلوه‌ها");
    sp->sfxSlider = Ref<eng::Slider>(ui.slider(p, "SFXVolume", {0, 1}, {380, -335}, {560, 28}, kFinger));
    row("QualityLabel", -490, "کیفیت تصویر");
    const char* q[3] = {"کم", "متوسط", "زیاد"};
    // Placed from the right: level 0 at x 580, level 1 at 380 and level 2 at 180, so low to high
    // follows the reading direction.
    for (int i = 0; i < 3; ++i)
        sp->qualityButtons[i] = Ref<eng::Button>(
            ui.button(p, std::string("Quality") + std::to_string(i), {0, 1},
                      {180.0f + 200.0f * static_cast<float>(2 - i), -490}, {180, kFinger}, q[i]));
    // Both toggles start without a caption, as Refresh writes the text with its on or off state.
    sp->fullScreenButton = Ref<eng::Button>(ui.mixedButton(p, "FullScreen", {0.5f, 1}, {-250, -650},
                                                           {460, kFinger}, "", MenuWidgets::kButton, 34));
    sp->touchControlsButton = Ref<eng::Button>(ui.mixedButton(p, "TouchControls", {0.5f, 1}, {250, -650},
                                                              {460, kFinger}, "", MenuWidgets::kButton, 34));
    eng::Text* keys = ui.mixedLabelAt(
        p, "Keys", {0.5f, 1}, {0, -810}, {1000, 160},
        "حرکت و رانندگی: W A S D یا جهت‌ها\nسوار و پیاده شدن: F   "
        "ترمز: "
        "Space\n"
        "دویدن: Shift   توقف بازی: Esc\n"
        "بوق: H   پیدا کردن مسافر: G",
        32, Color{0.85f, 0.9f, 1, 1});
    keys->lineSpacing = 1.15f;
    sp->closeButton = Ref<eng::Button>(
        ui.button(p, "Close", {0.5f, 0}, {0, 80}, {320, kFinger}, "بستن", MenuWidgets::kGreen, 44));
    p->setActive(false);
    return sp;
}

}  // namespace taxi
