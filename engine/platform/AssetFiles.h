// Where this platform keeps the game's read-only files that are not made in code: the fonts. The
// desktop reads the system's fonts (Debian's font packages); a phone build names the files packed
// with the app instead.
//   FT_New_Face(ft, AssetFiles::font("DejaVuSans.ttf").c_str(), 0, &face);
#pragma once

#include <string>

namespace eng {

struct AssetFiles {
    // The path of a font by its file name ("NotoSansArabic-Regular.ttf").
    static std::string font(const std::string& fileName);
};

}  // namespace eng
