// The one place that plays music and short effects, addressed by SoundType. Music cross-fades
// between two looping sources; effects use a small pool of reused sources. Lives across scene
// loads; a second copy destroys itself.
//   if (auto* sm = SoundManager::Instance.get()) sm->PlaySFX(SoundManager::SoundType::UIClick);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace taxi {

class SoundManager : public eng::Behaviour {
public:
    enum class SoundType {
        MenuMusic = 0,
        GameplayMusic = 1,
        ChaseMusic = 2,
        PassengerPickup = 3,
        PassengerDeliver = 4,
        PassengerExpire = 5,
        UIClick = 6,
        CoinCollect = 7,
        LevelUp = 8,
        CrashImpact = 9,
        PanelOpen = 10,
        PanelClose = 11,
    };
    static constexpr int kSoundTypeCount = 12;
    static const char* soundTypeName(SoundType t);

    struct SoundEntry {
        SoundType type = SoundType::MenuMusic;
        eng::AudioClipPtr clip;
        float volume = 1.0f;
    };

    // --- designer settings ---
    std::vector<SoundEntry> sounds;
    float musicFadeDuration = 1.2f;  // seconds of a music cross-fade
    int sfxPoolSize = 8;
    float musicVolume = 0.7f;  // 0..1, stored as "MusicVolume"
    float sfxVolume = 1.0f;    // 0..1, stored as "SFXVolume"

    static inline eng::Ref<SoundManager> Instance;

    static constexpr const char* kMusicVolumeKey = "MusicVolume";
    static constexpr const char* kSfxVolumeKey = "SFXVolume";

    SoundManager() = default;
    // Settings only; a copy builds its own sources.
    SoundManager(const SoundManager& o);

    // Cross-fades to the track of type; nothing when it already plays or has no entry.
    void PlayMusic(SoundType type);
    // Fades all music out.
    void StopMusic();
    // An effect without position (flat).
    void PlaySFX(SoundType type);
    // An effect at a world position; spatialBlend 0 = flat, 1 = fully positional.
    void PlaySFXAtPosition(SoundType type, const eng::Vec3& position, float spatialBlend);
    // Any clip through the pool, at sfxVolume × volume (voices of pedestrians and passengers).
    void PlayOneShotClip(const eng::AudioClipPtr& clip, const eng::Vec3& position, float volume,
                         float spatialBlend);
    // Both clamp to 0..1 and are stored in the preference store; may be bound to sliders.
    void SetMusicVolume(float v);
    void SetSFXVolume(float v);

    // --- read-outs (interface, tests) ---
    std::optional<SoundType> currentMusic() const { return _currentMusic; }
    eng::AudioSource* musicSourceA() const { return _musicA.get(); }
    eng::AudioSource* musicSourceB() const { return _musicB.get(); }
    eng::AudioSource* activeMusicSource() const { return _aIsActive ? _musicA.get() : _musicB.get(); }
    // The effect sources in creation order.
    std::vector<eng::AudioSource*> sfxPool() const;
    // The usable entry of a type (first in `sounds` with a clip), or null.
    const SoundEntry* entryFor(SoundType type) const;

    void onCreate() override;
    void onFirstFrame() override;

private:
    // Creation work that needs the designer settings: lookup, sources, stored volumes. Runs on the
    // first frame or the first call, whichever comes first (settings are filled in after the
    // behaviour is added).
    void ensureSetUp();
    eng::AudioSource* makeMusicSource();
    eng::AudioSource* pickSfxSource();
    void playOnPool(const eng::AudioClipPtr& clip, const eng::Vec3& position, float spatialBlend,
                    float volume);
    void fadeVolume(eng::AudioSource* s, float to, bool stopAtEnd);

    bool _setUp = false;
    std::map<SoundType, SoundEntry> _lookup;
    eng::Ref<eng::AudioSource> _musicA;
    eng::Ref<eng::AudioSource> _musicB;
    bool _aIsActive = true;
    std::optional<SoundType> _currentMusic;
    std::vector<eng::Ref<eng::AudioSource>> _sfxPool;
};

}  // namespace taxi
