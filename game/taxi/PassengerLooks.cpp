// Type colours of the passengers.
#include "game/taxi/PassengerLooks.h"

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"

namespace taxi {

// Maps a passenger type to two separate colours, one for clothing and one for the icon, and
// applies them to a figure's child objects. applyPassengerLook looks up both parts by name and
// skips a part that is absent or has no mesh renderer. Types without a case fall back to the
// default colour, so a new type still gets a usable look.
eng::Color passengerClothingColor(PassengerType type) {
    switch (type) {
        case PassengerType::Rusher:
            return {1.0f, 0.55f, 0.08f, 1};  // orange
        case PassengerType::Impatient:
            return {0.85f, 0.15f, 0.15f, 1};  // red
        case PassengerType::VIP:
            return {0.10f, 0.10f, 0.12f, 1};  // black suit
        case PassengerType::Suspicious:
            return {0.45f, 0.18f, 0.55f, 1};  // purple hoodie
        case PassengerType::Girl:
            return {0.95f, 0.45f, 0.70f, 1};  // pink
        default:
            return {0.30f, 0.60f, 0.95f, 1};  // blue
    }
}

// Girl has no case here although she has a clothing colour: like Normal, she gets plain white.
eng::Color passengerIconTint(PassengerType type) {
    switch (type) {
        case PassengerType::Rusher:
            return {1, 0.7f, 0.2f, 1};
        case PassengerType::Impatient:
            return {1, 0.45f, 0.35f, 1};
        case PassengerType::VIP:
            return {1, 0.85f, 0.2f, 1};
        case PassengerType::Suspicious:
            return {0.85f, 0.35f, 0.9f, 1};
        default:
            return {1, 1, 1, 1};
    }
}

void applyPassengerLook(eng::SceneObject& root, PassengerType type) {
    if (eng::SceneObject* body = root.findDeep("Body"))
        if (auto* r = body->getComponent<eng::MeshRenderer>())
            r->material().setColor(passengerClothingColor(type));
    // An ordinary customer keeps the marker's own colour; the others wear their icon's.
    if (type == PassengerType::Normal || type == PassengerType::Girl) return;
    if (eng::SceneObject* icon = root.findDeep("WaitingIcon"))
        if (auto* r = icon->getComponent<eng::MeshRenderer>()) {
            const eng::Color c = passengerIconTint(type);
            r->material().setColor(c);
            // The glow is the tint at 80%, so the marker keeps its hue when lit by emission: VIP
            // gives (0.8, 0.68, 0.16).
            r->material().setEmission({c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, 1});
        }
}

}  // namespace taxi
