// Puts the stored picture quality into effect when its scene starts. The settings panel cannot do
// it itself: it sleeps (inactive) until it is opened.
#pragma once

#include "engine/scene/Behaviour.h"

namespace taxi {

class StoredQualityApplier : public eng::Behaviour {
public:
    void onFirstFrame() override;
};

}  // namespace taxi
