// Shows an emoji on an image element as a colour picture (drawn once per emoji and kept for the
// run). Headless, or without the emoji font, the image is hidden and false comes back.
#pragma once

#include <string>

namespace eng {
class Image;
}

namespace taxi {

class EmojiPicture {
public:
    static bool show(eng::Image& image, const std::string& emoji);
};

}  // namespace taxi
