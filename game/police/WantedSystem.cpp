// The wanted level: crimes, police spawning, the hide countdown, escape, release and arrest.
#include "game/police/WantedSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/MathUtil.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Clock.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/Fa.h"
#include "game/player/EnterCar.h"
#include "game/player/PlayerMovement.h"
#include "game/player/PlayerVoiceLink.h"
#include "game/police/PoliceCarAI.h"
#include "game/police/WantedTrigger.h"
#include "game/progress/GameManager.h"

namespace taxi {

using eng::Quat;
using eng::Vec3;

namespace {

// Accepts null and skips a switch that changes nothing, which matters because the countdown asks
// for its text to be shown on every frame.
void show(eng::SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

// ------------------------------------------------------------------ lifecycle

void WantedSystem::onCreate() { duplicate_ = !eng::claimInstance(Instance, this); }

void WantedSystem::onEnable() {
    // A second instance must stay unsubscribed: carStolen and shotFired are passed on to the one
    // live Instance, so two listeners would raise its level twice for one crime.
    if (duplicate_) return;
    GameSignals& s = GameSignals::of(world());
    subs_.add(s.carStolen, [](eng::SceneObject*) { WantedTrigger::CarStolen(); });
    subs_.add(s.shotFired, [](eng::Vec3) { WantedTrigger::Shooting(); });
    // These two signals carry their own star count, while the two above are worth whatever
    // WantedTrigger gives them.
    subs_.add(s.policeRammed, [this](int stars) { AddWanted(stars); });
    subs_.add(s.suspiciousPassengerAlert, [this](int stars) { AddWanted(stars); });
}

void WantedSystem::onDisable() {
    subs_.clear();
    // An arrest cut short (the object switched off stops its routines) must not leave the screen
    // black or the frame logic suspended.
    if (_isArrested) {
        _isArrested = false;
        setFade(0.0f);
        if (eng::Image* img = blackScreenImage.get()) show(&img->object(), false);
    }
}

void WantedSystem::onDestroy() {
    subs_.clear();
    // Only the registered instance clears the slot, so destroying a duplicate leaves the live one
    // reachable.
    if (Instance.get() == this) Instance.reset();
}

void WantedSystem::onFirstFrame() {
    // A player assigned beforehand is kept. If none is found either, onFrame returns at once on
    // every frame and no police appear.
    if (!player.get()) {
        if (PlayerMovement* pm = world().findObjectOfType<PlayerMovement>())
            player = &pm->object();
        else
            eng::log::error("WantedSystem: Player not found!");
    }
    // The screen parts are hidden by hand because ApplyWantedLevel returns early when the level is
    // already 0.
    if (eng::Image* img = blackScreenImage.get()) {
        img->color = {0, 0, 0, 0};
        show(&img->object(), false);
    }
    if (eng::Text* t = escapeTimerText.get()) show(&t->object(), false);
    show(wantedUI.get(), false);
    refreshStars();
    // Developer switch: start wanted (TAXI_WANTED=1..5), for chase experiments and screenshots.
    if (const char* w = std::getenv("TAXI_WANTED"); w && w[0] >= '1' && w[0] <= '5' && !w[1])
        SetWantedLevel(w[0] - '0');
}

// ------------------------------------------------------------------ level

float WantedSystem::GetRequiredHiddenTime(int level) const {
    // With the default 60 seconds, 3 stars need 180 seconds out of sight. A negative setting
    // counts as 0.
    return std::max(0.0f, hiddenSecondsPerStar * static_cast<float>(level));
}

// Level changes from the signals, WantedTrigger, the countdown and the arrest all pass through
// here. Listeners are told after wantedLevel is stored but before the countdown and the police
// cars are brought into line, so a listener that reads those still sees the earlier state.
void WantedSystem::ApplyWantedLevel(int level, bool immediatePoliceClear) {
    const int old = wantedLevel;
    // The clamp lets callers add freely: 4 stars plus 2 gives 5.
    wantedLevel = std::clamp(level, 0, 5);
    // A crime at 5 stars changes nothing, not even the countdown. An immediate clear goes on
    // regardless, so it also removes cars that are still driving off at level 0.
    if (wantedLevel == old && !immediatePoliceClear) return;
    eng::log::info(eng::format("Wanted: {0} -> {1}", old, wantedLevel));
    OnWantedLevelChanged.invoke(wantedLevel);
    GameSignals::of(world()).wantedLevelChanged.invoke(wantedLevel);
    refreshStars();
    show(wantedUI.get(), wantedLevel > 0);
    if (wantedLevel == 0) {
        _hiddenCountdown = 0.0f;
        _playerVisibleToPolice = false;
        if (eng::Text* t = escapeTimerText.get()) show(&t->object(), false);
        if (immediatePoliceClear) {
            _releaseMode = false;
            // The list is emptied only after the loop, since erasing inside it would break the
            // iteration.
            for (const auto& car : _activePoliceCars)
                if (PoliceCarAI* ai = car.get()) world().destroy(&ai->object());
            _activePoliceCars.clear();
        } else {
            // Released cars stay in the list, because removeReleasedPolice finds them there and
            // takes them out one by one.
            for (const auto& car : _activePoliceCars)
                if (PoliceCarAI* ai = car.get()) ai->ReleaseFromWanted();
            _releaseMode = true;
        }
        return;
    }
    _playerVisibleToPolice = false;
    _releaseMode = false;
    // The countdown is refilled for the new level on a fall as well as a rise: going from 3 stars
    // to 2 sets 120 seconds with the default setting.
    _hiddenCountdown = GetRequiredHiddenTime(wantedLevel);
    // Cars still driving off from an earlier escape are called back and count towards the new
    // level.
    for (const auto& car : _activePoliceCars)
        if (PoliceCarAI* ai = car.get()) ai->CancelReleaseFromWanted();
    if (eng::Text* t = escapeTimerText.get()) show(&t->object(), false);
    // A higher level lets the next car come without waiting out the cooldown; a lower one leaves
    // the cooldown running.
    if (wantedLevel > old) _spawnTimer = 0.0f;
}

// At level 2 the images with index 0 and 1 take the active colour and the other ones the inactive
// colour.
void WantedSystem::refreshStars() {
    for (size_t i = 0; i < starImages.size(); ++i)
        if (eng::Image* img = starImages[i].get())
            img->color = static_cast<int>(i) < wantedLevel ? starActiveColor : starInactiveColor;
}

// ------------------------------------------------------------------ every frame

void WantedSystem::onFrame() {
    // During an arrest the whole frame logic rests, spawn timer included, until ArrestSequence
    // clears the flag.
    if (_isArrested || !player.get()) return;
    if (_spawnTimer > 0.0f) _spawnTimer -= time().deltaTime;
    if (wantedLevel > 0) {
        _releaseMode = false;
        // Spawning comes before the countdown, so a car born in this frame already takes part in
        // the visibility check.
        trySpawnPolice();
        updateHideCountdown();
    } else if (_releaseMode) {
        removeReleasedPolice();
    }
    // Cleaning up comes last, so the steps above can still meet references whose car is gone and
    // have to test each one.
    dropMissing();
    if (debugText.get()) refreshDebugText();
}

void WantedSystem::dropMissing() {
    // A police car the player has taken over is no longer part of the force.
    std::erase_if(_activePoliceCars,
                  [](const eng::Ref<PoliceCarAI>& c) { return !c.get() || !c->enabled(); });
}

bool WantedSystem::IsPlayerVisibleToAnyPolice() const {
    // The search stops at the first car that sees the player, so CanSeePlayer is not called on
    // every car in every frame.
    for (const auto& car : _activePoliceCars)
        if (PoliceCarAI* ai = car.get(); ai && ai->CanSeePlayer()) return true;
    return false;
}

bool WantedSystem::IsPoliceNearby(float distance) const {
    eng::SceneObject* p = player.get();
    if (!p) return false;
    for (const auto& car : _activePoliceCars)
        if (PoliceCarAI* ai = car.get();
            ai && Vec3::distance(ai->object().position(), p->position()) < distance)
            return true;
    return false;
}

// One sighting by one car refills the whole countdown; time already spent hidden is not kept.
void WantedSystem::updateHideCountdown() {
    const bool visible = IsPlayerVisibleToAnyPolice();
    _playerVisibleToPolice = visible;
    eng::Text* text = escapeTimerText.get();
    if (visible) {
        _hiddenCountdown = GetRequiredHiddenTime(wantedLevel);
        if (text) {
            text->setText(Fa::faConvert("تحت تعقیب پلیس!"));
            show(&text->object(), true);
        }
        return;
    }
    _hiddenCountdown -= time().deltaTime;
    if (text) {
        // Rounding up keeps the display at 1 until the time has really run out: 0.2 seconds left
        // shows 1, and 59.3 shows 60.
        const int shown = static_cast<int>(std::ceil(std::max(0.0f, _hiddenCountdown)));
        text->setText(Fa::faConvert(std::to_string(shown)));
        show(&text->object(), true);
    }
    if (_hiddenCountdown > 0.0f) return;
    eng::log::info("Wanted cleared naturally.");
    // The signal and the game manager are told while wantedLevel still holds the old level. The
    // drop to 0 comes last and ends the countdown, so one escape is counted once.
    ++escapes_;
    GameSignals::of(world()).policeEscape.invoke();
    if (GameManager* gm = GameManager::Instance.get()) gm->EscapePolice();
    // false releases the cars to drive away instead of destroying them in front of the player.
    ApplyWantedLevel(0, false);
}

void WantedSystem::refreshDebugText() {
    // Infinity stands for no car found, and the limit of 9999 below turns it into "None".
    float nearest = std::numeric_limits<float>::infinity();
    if (eng::SceneObject* p = player.get())
        for (const auto& car : _activePoliceCars)
            if (PoliceCarAI* ai = car.get())
                nearest = std::min(nearest, Vec3::distance(ai->object().position(), p->position()));
    const std::string near = nearest < 9999.0f ? eng::format("{0:F0}m", nearest) : std::string("None");
    debugText->setText(
        eng::format("Wanted: {0} | Police: {1}/{2}\n", wantedLevel, GetActivePoliceCount(), maxPoliceCount) +
        eng::format("Visible: {0} | HideTimer: {1:F1}s\n", _playerVisibleToPolice ? "True" : "False",
                    _hiddenCountdown) +
        eng::format("Nearest: {0} | Spawn: {1:F1}s | Release: {2}", near, _spawnTimer,
                    _releaseMode ? "True" : "False"));
}

// ------------------------------------------------------------------ spawning

void WantedSystem::ForceSpawnPolice() {
    // Only the cooldown is skipped. The limits in trySpawnPolice still hold, so at level 0 no car
    // appears.
    _spawnTimer = 0.0f;
    trySpawnPolice();
}

// The player and the listed police cars are tested by plain distance, which works without a
// physics world; other vehicles are found by the overlap test below.
bool WantedSystem::isOccupied(const Vec3& q) const {
    const float r = spawnCheckRadius;
    if (eng::SceneObject* p = player.get(); p && Vec3::distance(p->position(), q) < r) return true;
    for (const auto& car : _activePoliceCars)
        if (PoliceCarAI* ai = car.get(); ai && Vec3::distance(ai->object().position(), q) < r) return true;
    // Nor into another car's body: two bodies born inside each other fly apart.
    eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
    if (!physics) return false;
    // The sphere of radius 3 sits one unit above the spot. It may well touch the ground, so a hit
    // counts only when a rigid body is found on the collider's object or above it; plain scenery
    // does not block a spot.
    for (eng::Collider* c :
         physics->overlapSphere(q + Vec3{0, 1.0f, 0}, 3.0f, eng::kAllLayers, eng::QueryTriggers::Ignore))
        if (c->object().getComponentInParent<eng::RigidBody>()) return true;
    return false;
}

// Usable spawn points come first, chosen at random, and the ring around the player is the
// fallback. pos and rot are written only when a spot is found. The player must exist, which
// trySpawnPolice checks before calling.
bool WantedSystem::findSpawnSpot(Vec3& pos, Quat& rot) {
    const Vec3 p = player->position();
    std::vector<eng::SceneObject*> usable;
    for (const auto& ref : policeSpawnPoints) {
        eng::SceneObject* s = ref.get();
        if (!s) continue;
        const float d = Vec3::distance(s->position(), p);
        if (d >= minDistanceFromPlayer && d <= maxSpawnPointDistance && !isOccupied(s->position()))
            usable.push_back(s);
    }
    if (!usable.empty()) {
        eng::SceneObject* s = usable[static_cast<size_t>(random().range(0, static_cast<int>(usable.size())))];
        pos = s->position();
        rot = s->rotation();
        // A negative dot product means the point's forward direction leads away from the player.
        // The half turn about the vertical axis then points the car back without changing its
        // tilt.
        if (faceSpawnPointsTowardPlayer && Vec3::dot(s->forward(), p - pos) < 0.0f)
            rot = Quat::angleAxis(180.0f, Vec3::up()) * rot;
        return true;
    }
    // Up to 15 random places are tried, between 30 and 50 units from the player with the default
    // distance.
    for (int attempt = 0; attempt < 15; ++attempt) {
        eng::Vec2 disc = random().insideUnitCircle();
        Vec3 dir{disc.x, 0.0f, disc.y};
        // A random point almost at the centre has no usable direction and cannot be normalised, so
        // forward stands in.
        dir = dir.sqrLength() > 1e-12f ? dir.normalized() : Vec3::forward();
        const float r = random().range(minDistanceFromPlayer, minDistanceFromPlayer + 20.0f);
        Vec3 q = p + dir * r;
        eng::RaycastHit h;
        eng::PhysicsWorld* physics = eng::PhysicsWorld::current();
        // q starts at the player's height, so a ray from 50 above with length 100 finds ground up
        // to 50 units higher or lower. The car is placed half a unit above the hit, clear of the
        // surface.
        if (physics && physics->raycast(q + Vec3{0, 50.0f, 0}, Vec3::down(), &h, 100.0f))
            q = h.point + Vec3{0, 0.5f, 0};
        else
            q.y = p.y;
        if (isOccupied(q)) continue;
        pos = q;
        Vec3 face = p - q;
        // Dropping the height difference keeps the car level when the player stands higher or
        // lower.
        face.y = 0.0f;
        rot = face.sqrLength() > 1e-8f ? Quat::lookRotation(face.normalized()) : Quat::identity();
        return true;
    }
    return false;
}

void WantedSystem::trySpawnPolice() {
    eng::SceneObject* tpl = policeTemplate.get();
    const int count = GetActivePoliceCount();
    // The number of cars is held to the smaller of the level and maxPoliceCount: 5 stars with the
    // default 3 gives three cars, 1 star gives one. One call adds at most one car, and the
    // cooldown spaces them out.
    if (!tpl || _spawnTimer > 0.0f || count >= maxPoliceCount || count >= wantedLevel || !player.get())
        return;
    Vec3 pos;
    Quat rot;
    if (!findSpawnSpot(pos, rot)) {
        // The pause keeps a failed search, with its distance and physics tests, from being
        // repeated on every frame.
        _spawnTimer = 2.0f;
        return;
    }
    eng::SceneObject* clone = world().instantiate(*tpl, pos, rot);
    // The total never goes down, so the number in the name is not used again after a car has been
    // removed.
    clone->name = eng::format("Police_{0}", _totalSpawnedCount);
    PoliceCarAI* ai = clone->getComponent<PoliceCarAI>();
    // The component can only be looked up on the finished clone, so a failure has to destroy it
    // again. The one second wait keeps the error from filling the log on every frame.
    if (!ai) {
        eng::log::error("WantedSystem: the police template carries no PoliceCarAI; nothing spawned.");
        world().destroy(clone);
        _spawnTimer = 1.0f;
        return;
    }
    // The player is set before the car joins the list, because the visibility check later in the
    // same frame calls CanSeePlayer on it.
    ai->SetPlayer(player.get());
    ai->CancelReleaseFromWanted();
    _activePoliceCars.emplace_back(ai);
    ++_totalSpawnedCount;
    _spawnTimer = spawnCooldown;
    eng::log::info(eng::format("Police spawned | Active: {0}/{1}", GetActivePoliceCount(), maxPoliceCount));
}

// ------------------------------------------------------------------ release

bool WantedSystem::IsVisibleToMainCamera(const Vec3& p) {
    eng::Camera* cam = eng::Camera::main();
    // Without a main camera nothing counts as seen, so released cars may be removed wherever they
    // are far enough away.
    if (!cam) return false;
    const Vec3 v = cam->worldToViewportPoint(p);
    // The screen covers 0 to 1 on both axes, so x = 1.05 still counts as visible and 1.15 does
    // not. The z test rules out points behind the camera, which can project into the same range.
    return v.z > 0.0f && v.x > -0.1f && v.x < 1.1f && v.y > -0.1f && v.y < 1.1f;
}

void WantedSystem::removeReleasedPolice() {
    const Vec3 p = player->position();
    // Walking backwards means an erase shifts only entries already visited. The test happens
    // before the decrement, so the unsigned index ends after 0 without being used wrapped round.
    for (size_t k = _activePoliceCars.size(); k-- > 0;) {
        PoliceCarAI* ai = _activePoliceCars[k].get();
        if (!ai) {
            _activePoliceCars.erase(_activePoliceCars.begin() + static_cast<long>(k));
            continue;
        }
        const Vec3 c = ai->object().position();
        // A car goes only when all conditions hold: released, driving off for at least
        // releaseMinDriveTime, far enough away and, if so set, out of view. Otherwise it is tried
        // again on the next frame.
        if (ai->IsReleasedFromWanted() && ai->GetReleasedTime() >= releaseMinDriveTime &&
            Vec3::distance(c, p) >= releaseDespawnDistance &&
            (!despawnOnlyWhenOffCamera || !IsVisibleToMainCamera(c))) {
            world().destroy(&ai->object());
            _activePoliceCars.erase(_activePoliceCars.begin() + static_cast<long>(k));
        }
    }
    // The mode lasts until the last car is gone, which keeps onFrame calling this at level 0.
    if (_activePoliceCars.empty()) _releaseMode = false;
}

// ------------------------------------------------------------------ arrest

void WantedSystem::Arrest() {
    // Calls that come while a sequence is running are ignored, so one arrest brings one fine.
    if (_isArrested) return;
    eng::log::info("Player Arrested!");
    ++arrests_;
    if (eng::SceneObject* p = player.get())
        if (auto* voice = p->getComponent<PlayerVoiceLink>()) voice->PlayArrestVoice();
    startRoutine(ArrestSequence());
}

void WantedSystem::setFade(float alpha) {
    if (eng::Image* img = blackScreenImage.get()) img->color = {0, 0, 0, eng::clamp01(alpha)};
}

eng::Routine WantedSystem::ArrestSequence() {
    _isArrested = true;
    if (eng::Image* img = blackScreenImage.get()) {
        show(&img->object(), true);
        float t = 0.0f;
        while (t < 1.0f) {
            // A rate of 2 per second makes the fade last about half a second at any frame rate. t
            // may step past 1, which setFade clamps.
            t += 2.0f * time().deltaTime;
            setFade(t);
            co_await eng::NextFrame{};
        }
    }
    co_await eng::WaitSeconds{blackScreenTime};

    // Frames have passed since the start, so the player is read from its reference again instead
    // of being kept across the waits.
    if (eng::SceneObject* p = player.get()) {
        // The exit comes before the move, so the station's position is the one that remains.
        if (auto* enter = p->getComponent<EnterCar>(); enter && (enter->driving || enter->insideCar))
            enter->ForceExitCarInstant();
        if (eng::SceneObject* station = policeStationSpawn.get()) {
            // The character collider is off while it moves, so it lands where it is put.
            auto* capsule = p->getComponent<eng::CharacterCapsule>();
            if (capsule) capsule->setEnabled(false);
            p->setPositionAndRotation(station->position(), station->rotation());
            if (capsule) capsule->setEnabled(true);
        }
    }
    if (GameManager* gm = GameManager::Instance.get()) {
        gm->AddCoins(-arrestFine);
        // The fine may exceed what the player has: 300 coins less 500 would be -200, so the
        // balance is held at 0. This write bypasses AddCoins, so the listeners have to be told
        // here.
        if (gm->Data && gm->Data->coins < 0) {
            gm->Data->coins = 0;
            gm->OnCoinsChanged.invoke(0);
        }
    }
    // The level is cleared while the screen is still black, so the cars vanish unseen.
    ApplyWantedLevel(0, true);

    if (eng::Image* img = blackScreenImage.get()) {
        float t = 1.0f;
        while (t > 0.0f) {
            t -= 2.0f * time().deltaTime;
            setFade(t);
            co_await eng::NextFrame{};
        }
        setFade(0.0f);
        show(&img->object(), false);
    }
    // Cleared last, so onFrame starts again only once the picture is back.
    _isArrested = false;
}

}  // namespace taxi
