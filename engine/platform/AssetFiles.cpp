// Font locations: Debian's font folders on the desktop, the app's packed assets on Android.
#include "engine/platform/AssetFiles.h"

namespace eng {

std::string AssetFiles::font(const std::string& fileName) {
#ifdef __ANDROID__
    return "fonts/" + fileName;
#else
    const char* folder = fileName.rfind("DejaVu", 0) == 0 ? "dejavu" : "noto";
    return std::string("/usr/share/fonts/truetype/") + folder + "/" + fileName;
#endif
}

}  // namespace eng
