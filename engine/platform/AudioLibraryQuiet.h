// Keeps the sound libraries' own diagnostics out of the player's terminal: OpenAL Soft's log and
// ALSA's error printer both write to stderr while a device is probed, and on a machine without a
// sound card that is a screenful before our one line ("the game runs silent"). Call before the
// first OpenAL call; safe to call again. ALSOFT_LOGLEVEL set by the user still wins.
#pragma once

namespace eng {

void quietAudioLibraries();

}  // namespace eng
