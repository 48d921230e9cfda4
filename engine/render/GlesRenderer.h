// The OpenGL ES 3 renderer backend. Needs a current GL ES 3 context (the Window makes one).
#pragma once

#include <memory>

#include "engine/render/Renderer.h"

namespace eng {

// Null, with one log line, when there is no usable GL ES 3 context or a shader does not build;
// the caller then keeps the headless renderer.
std::unique_ptr<Renderer> createGlesRenderer();

}  // namespace eng
