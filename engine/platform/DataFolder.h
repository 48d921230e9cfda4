// The folder where the game keeps the save file and preferences: the per-user folder SDL gives
// (SDL_GetPrefPath("taxi", "taxi")) unless the app set another one (--data-dir).
#pragma once

#include <string>
#include <string_view>

namespace eng {

class DataFolder {
public:
    // The folder in use, without a trailing slash. Chosen on first use when nobody set it.
    static const std::string& path();
    // Uses folder from now on, creating it when missing; false (logged) when it cannot be created,
    // keeping the previous choice.
    static bool set(const std::string& folder);
    // path() joined with a file name.
    static std::string file(std::string_view name);
    // SDL's per-user folder, or "" when the platform has none.
    static std::string userDefault();
    // Read-only: the game reads its save and preferences but writes nothing there (--no-save, for
    // a second game on a folder that another one holds).
    static void setReadOnly(bool readOnly);
    static bool readOnly();
    // Forgets the choice and makes the folder writable again (tests).
    static void reset();
};

}  // namespace eng
