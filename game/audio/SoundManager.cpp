// Music cross-fades, the effect pool and the stored volumes.
#include "game/audio/SoundManager.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/PreferenceStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/tween/Tweens.h"
#include "game/audio/AudioPriority.h"

namespace taxi {

using eng::AudioSource;

namespace {
// A stored volume outside 0..1 (hand-edited or from an older build) is brought back into range.
float storedVolume(const char* key, float fallback) {
    float v = eng::PreferenceStore::instance().getFloat(key, fallback);
    // std::clamp would let a NaN through, so values that are not finite take the fallback instead.
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : fallback;
}
}  // namespace

const char* SoundManager::soundTypeName(SoundType t) {
    switch (t) {
        case SoundType::MenuMusic:
            return "MenuMusic";
        case SoundType::GameplayMusic:
            return "GameplayMusic";
        case SoundType::ChaseMusic:
            return "ChaseMusic";
        case SoundType::PassengerPickup:
            return "PassengerPickup";
        case SoundType::PassengerDeliver:
            return "PassengerDeliver";
        case SoundType::PassengerExpire:
            return "PassengerExpire";
        case SoundType::UIClick:
            return "UIClick";
        case SoundType::CoinCollect:
            return "CoinCollect";
        case SoundType::LevelUp:
            return "LevelUp";
        case SoundType::CrashImpact:
            return "CrashImpact";
        case SoundType::PanelOpen:
            return "PanelOpen";
        case SoundType::PanelClose:
            return "PanelClose";
    }
    // Reached by a value with no case above. Leaving out a default lets compilers warn when an
    // enumerator is forgotten.
    return "?";
}

// Only the settings are copied. The lookup, the sources and the current music belong to one
// manager and are built by its own ensureSetUp.
SoundManager::SoundManager(const SoundManager& o)
    : Behaviour(o),
      sounds(o.sounds),
      musicFadeDuration(o.musicFadeDuration),
      sfxPoolSize(o.sfxPoolSize),
      musicVolume(o.musicVolume),
      sfxVolume(o.sfxVolume) {}

void SoundManager::onCreate() {
    // A manager that fails to claim Instance is not kept across scenes, and ensureSetUp refuses it
    // as well.
    if (!eng::claimInstance(Instance, this)) return;
    world().keepAcrossScenes(&object());
}

void SoundManager::onFirstFrame() { ensureSetUp(); }

// Runs on the first frame or on the first call that needs it, whichever comes first, so music can
// be requested before the first frame. A manager refused from the start has no entries or sources,
// and its play calls do nothing.
void SoundManager::ensureSetUp() {
    if (_setUp || destroyed() || object().pendingDestroy() || Instance.get() != this) return;
    _setUp = true;

    // The first usable entry of a type wins.
    for (const SoundEntry& e : sounds)
        if (e.clip && !_lookup.count(e.type)) _lookup[e.type] = e;

    // Two sources, because during a cross-fade the old and the new track sound together.
    _musicA = makeMusicSource();
    _musicB = makeMusicSource();

    for (int i = 0; i < sfxPoolSize; ++i) {
        // Each effect source gets a child object of its own, so playOnPool can move one without
        // moving the others or the manager.
        eng::SceneObject* child = world().createObject("SFX_Source_" + std::to_string(i), &object());
        auto* s = child->addComponent<AudioSource>();
        s->playOnStart = false;
        s->priority = AudioPriority::kEffect;
        _sfxPool.emplace_back(s);
    }

    // A stored setting replaces the designer's value, which serves only as the fallback.
    musicVolume = storedVolume(kMusicVolumeKey, musicVolume);
    sfxVolume = storedVolume(kSfxVolumeKey, sfxVolume);
}

AudioSource* SoundManager::makeMusicSource() {
    auto* s = object().addComponent<AudioSource>();
    s->loop = true;
    s->playOnStart = false;
    s->spatialBlend = 0.0f;
    s->volume = 0.0f;
    s->priority = AudioPriority::kMusic;
    return s;
}

std::vector<AudioSource*> SoundManager::sfxPool() const {
    std::vector<AudioSource*> out;
    for (const auto& r : _sfxPool)
        if (r) out.push_back(r.get());
    return out;
}

// Null means the type has no entry with a clip, and callers then do nothing. The lookup is filled
// in ensureSetUp, so that has to run first.
const SoundManager::SoundEntry* SoundManager::entryFor(SoundType type) const {
    auto it = _lookup.find(type);
    return it == _lookup.end() ? nullptr : &it->second;
}

void SoundManager::fadeVolume(AudioSource* s, float to, bool stopAtEnd) {
    if (!s) return;
    auto& tweens = world().system<eng::Tweens>();
    // One fade per source: a new one replaces the old (and its stop at the end).
    tweens.cancel(s);
    // Written as a negation so that a NaN duration also switches at once, like zero or a negative
    // one.
    if (!(musicFadeDuration > 0.0f)) {
        s->volume = to;
        if (stopAtEnd) s->stop();
        return;
    }
    // The tween's callbacks outlive this call, so they hold a Ref they can test instead of the raw
    // pointer.
    eng::Ref<AudioSource> ref(s);
    // Music fades are presentation: they run on the real clock so that they finish while paused.
    eng::Tween t = tweens
                       .to<float>(
                           s, [ref] { return ref ? ref->volume : 0.0f; },
                           [ref](const float& v) {
                               if (ref) ref->volume = v;
                           },
                           to, musicFadeDuration)
                       .setEase(eng::Ease::Linear)
                       .setRealClock()
                       .setGuard(s);
    if (stopAtEnd)
        t.setOnComplete([ref] {
            if (ref) ref->stop();
        });
}

void SoundManager::PlayMusic(SoundType type) {
    ensureSetUp();
    // Asking for the track already chosen lets it play on without a restart, for example when a
    // scene is loaded again.
    if (_currentMusic == type) return;
    const SoundEntry* e = entryFor(type);
    // Leaves before any state changes, so a type without an entry keeps the present music going.
    if (!e) return;
    _currentMusic = type;

    AudioSource* fadeOut = activeMusicSource();
    // The flip must sit between the two calls: the first gives the outgoing source, the second the
    // incoming one.
    _aIsActive = !_aIsActive;
    AudioSource* fadeIn = activeMusicSource();

    if (fadeIn) {
        // After two quick switches this source may still be fading out its earlier track, so that
        // fade and its stop are dropped before the clip changes.
        world().system<eng::Tweens>().cancel(fadeIn);
        fadeIn->clip = e->clip;
        fadeIn->volume = 0.0f;
        fadeIn->play();
        // An entry volume of 0.8 with the music setting at 0.5 fades up to 0.4.
        fadeVolume(fadeIn, e->volume * musicVolume, false);
    }
    fadeVolume(fadeOut, 0.0f, true);
}

void SoundManager::StopMusic() {
    ensureSetUp();
    // Cleared so that PlayMusic accepts the same type again afterwards.
    _currentMusic.reset();
    // Both sources are faded, since either may be sounding in the middle of a cross-fade.
    fadeVolume(_musicA.get(), 0.0f, true);
    fadeVolume(_musicB.get(), 0.0f, true);
}

// Takes the first idle source in pool order, or null when the pool has no live source, in which
// case playOnPool drops the sound.
AudioSource* SoundManager::pickSfxSource() {
    AudioSource* first = nullptr;
    for (const auto& r : _sfxPool) {
        AudioSource* s = r.get();
        if (!s) continue;
        if (!s->isPlaying()) return s;
        if (!first) first = s;
    }
    return first;  // all busy: the first one is cut off
}

void SoundManager::playOnPool(const eng::AudioClipPtr& clip, const eng::Vec3& position, float spatialBlend,
                              float volume) {
    AudioSource* s = pickSfxSource();
    if (!s) return;
    s->object().setPosition(position);
    // A reused source still carries the last sound's values, so blend, clip and volume are all set
    // anew. The volume is fixed here: a later SetSFXVolume affects only sounds started after it.
    s->spatialBlend = spatialBlend;
    s->clip = clip;
    s->volume = volume;
    s->play();
}

void SoundManager::PlaySFX(SoundType type) {
    ensureSetUp();
    const SoundEntry* e = entryFor(type);
    if (!e) return;
    // A blend of 0 makes the sound flat, so the position passed here does not shape it.
    playOnPool(e->clip, object().position(), 0.0f, e->volume * sfxVolume);
}

void SoundManager::PlaySFXAtPosition(SoundType type, const eng::Vec3& position, float spatialBlend) {
    ensureSetUp();
    const SoundEntry* e = entryFor(type);
    if (!e) return;
    playOnPool(e->clip, position, spatialBlend, e->volume * sfxVolume);
}

void SoundManager::PlayOneShotClip(const eng::AudioClipPtr& clip, const eng::Vec3& position, float volume,
                                   float spatialBlend) {
    if (!clip) return;
    ensureSetUp();
    // A loose clip has no entry, so the caller's volume takes the place of the entry's: 0.9 at an
    // effects setting of 0.5 plays at 0.45.
    playOnPool(clip, position, spatialBlend, sfxVolume * volume);
}

void SoundManager::SetSFXVolume(float v) {
    if (!std::isfinite(v)) return;
    // Set-up must come first, because it loads the stored volume and would later overwrite the
    // value set here.
    ensureSetUp();
    sfxVolume = std::clamp(v, 0.0f, 1.0f);
    eng::PreferenceStore::instance().setFloat(kSfxVolumeKey, sfxVolume);
}

void SoundManager::SetMusicVolume(float v) {
    // Clamping does not remove a NaN, so it is turned away before it can reach the stored
    // preference.
    if (!std::isfinite(v)) return;
    ensureSetUp();
    musicVolume = std::clamp(v, 0.0f, 1.0f);
    eng::PreferenceStore::instance().setFloat(kMusicVolumeKey, musicVolume);
    AudioSource* active = activeMusicSource();
    // With nothing playing the setting is only stored, and the next PlayMusic uses it as its
    // target.
    if (!active || !active->isPlaying()) return;
    const SoundEntry* e = entryFor(_currentMusic.value_or(SoundType::GameplayMusic));
    // A track still fading in would otherwise end at the old setting.
    if (_currentMusic) world().system<eng::Tweens>().cancel(active);
    // The same product PlayMusic fades to, set directly so that the change is heard at once. An
    // outgoing track on the other source keeps fading to silence.
    active->volume = (e ? e->volume : 1.0f) * musicVolume;
}

}  // namespace taxi
