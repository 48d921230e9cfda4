// Ready-made procedural clips for figures built from primitives, posing the child parts named
// "Body", "Head", "ArmL", "ArmR", "LegL" and "LegR" (limbs pivot at the shoulder and hip).
// Walk and run cycles last one second of state time; give their states a speed parameter
// ("Speed") to make them step faster.
#pragma once

#include "engine/anim/AnimClip.h"

namespace eng::FigureClips {

ClipRef idle();
ClipRef walk();
ClipRef run();
ClipRef sit();    // on a chair or car seat
ClipRef drive();  // seated, hands on the wheel
ClipRef hit();    // a short flinch, does not loop
ClipRef die();    // falls backward and stays down, does not loop
ClipRef aim();    // right arm raised forward (for an upper-body layer)

}  // namespace eng::FigureClips
