// The GLSL of the mesh programs, one program for each set of features a draw needs: a surface
// pays for a texture, point lights, a lit back face or fog only when it has them (software GL
// shades every pixel with the whole program, taken branches or not).
#pragma once

#include <string>

namespace eng::detail {

enum MeshFeature : unsigned {
    Textured = 1,
    DecalTexture = 2,  // with Textured: the texture premultiplied over the vertex colour
    PointLights = 4,
    DoubleSided = 8,
    Fogged = 16,
    kMeshFeatureSets = 32,
};

std::string meshVertexShader(unsigned features);
std::string meshFragmentShader(unsigned features);

}  // namespace eng::detail
