// Mesh shader sources: one text with its optional parts switched by the features.
#include "engine/render/detail/MeshShader.h"

namespace eng::detail {

namespace {

// Sun and sky/ground ambient are per vertex (exact for the flat faces of a low-poly city and far
// cheaper on software GL), and so is their product with the surface colour: a pixel interpolates
// its lit colour instead of a colour and a light. Fog is per pixel (long road faces span hundreds
// of metres); point lights are per pixel, only on surfaces that have some. Both work from the
// position relative to the camera (light positions arrive that way), so one interpolated vector
// serves both, and the fog's range arrives as a scale and bias: no division per pixel.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform int uUnlit;
uniform vec4 uColor;
#if FOGGED || POINT_LIGHTS
uniform vec3 uCamPos;
out vec3 vEye;
#endif
#if POINT_LIGHTS
out vec3 vNormal;
out vec3 vBase;  // the surface colour, for the point lights
#endif
#if TEXTURED
out vec2 vUv;
#endif
// Surface colour × sun and sky light (alpha: the surface's); with a decal texture also the
// material colour × that light, which the texture's own colour is lit by.
out vec4 vShadeFront;
#if DECAL_TEXTURE
out vec3 vDecalFront;
#endif
#if DOUBLE_SIDED
out vec4 vShadeBack;
#if DECAL_TEXTURE
out vec3 vDecalBack;
#endif
#endif
vec3 lightFor(vec3 n) {
    if (uUnlit == 1) return vec3(1.0);
    return mix(uGround, uSky, n.y * 0.5 + 0.5) + uSunColor * max(dot(n, uSunDir), 0.0);
}
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
#if FOGGED || POINT_LIGHTS
    vEye = w.xyz - uCamPos;
#endif
    vec3 n = normalize(uNormalMat * aNormal);
    vec4 base = uColor * aColor;
#if POINT_LIGHTS
    vNormal = n;
    vBase = base.rgb;
#endif
#if TEXTURED
    vUv = aUv;
#endif
    vec3 front = lightFor(n);
    vShadeFront = vec4(base.rgb * front, base.a);
#if DECAL_TEXTURE
    vDecalFront = uColor.rgb * front;
#endif
#if DOUBLE_SIDED
    vec3 back = lightFor(-n);
    vShadeBack = vec4(base.rgb * back, base.a);
#if DECAL_TEXTURE
    vDecalBack = uColor.rgb * back;
#endif
#endif
    gl_Position = uViewProj * w;
}
)";

const char* kFragment = R"(
precision highp float;
#if FOGGED || POINT_LIGHTS
in vec3 vEye;
#endif
#if POINT_LIGHTS
in vec3 vNormal;
in vec3 vBase;
#endif
#if TEXTURED
in vec2 vUv;
#endif
in vec4 vShadeFront;
#if DECAL_TEXTURE
in vec3 vDecalFront;
#endif
#if DOUBLE_SIDED
in vec4 vShadeBack;
#if DECAL_TEXTURE
in vec3 vDecalBack;
#endif
#endif
uniform sampler2D uTex;
uniform vec2 uFogScaleBias;  // fog amount = distance × x + y
uniform vec3 uFogColor;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // xyz relative to the camera, range
uniform vec3 uLightColor[8];  // colour × intensity
out vec4 fragColor;
void main() {
#if DOUBLE_SIDED
    vec4 shade = gl_FrontFacing ? vShadeFront : vShadeBack;
#if DECAL_TEXTURE
    vec3 decal = gl_FrontFacing ? vDecalFront : vDecalBack;
#endif
#else
    vec4 shade = vShadeFront;
#if DECAL_TEXTURE
    vec3 decal = vDecalFront;
#endif
#endif
#if TEXTURED
    vec4 t = texture(uTex, vUv);
#if DECAL_TEXTURE
    vec3 c = shade.rgb * t.a + decal * t.rgb;
    float alpha = shade.a;
#else
    vec3 c = shade.rgb * t.rgb;
    float alpha = shade.a * t.a;
#endif
#else
    vec3 c = shade.rgb;
    float alpha = shade.a;
#endif
#if POINT_LIGHTS
    vec3 n = normalize(vNormal);
#if DOUBLE_SIDED
    if (!gl_FrontFacing) n = -n;
#endif
    vec3 lit = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPos[i].xyz - vEye;
        float r = uLightPos[i].w;
        float d2 = dot(d, d);
        if (d2 < r * r) {
            float x = 1.0 - d2 / (r * r);
            float ndl = d2 > 1e-8 ? max(dot(n, d) * inversesqrt(d2), 0.0) : 1.0;
            lit += uLightColor[i] * (x * x * ndl);
        }
    }
#if TEXTURED && DECAL_TEXTURE
    c += (vBase * t.a + uColor.rgb * t.rgb) * lit;
#elif TEXTURED
    c += vBase * t.rgb * lit;
#else
    c += vBase * lit;
#endif
#endif
    c += uEmission;
#if FOGGED
    c = mix(c, uFogColor, clamp(length(vEye) * uFogScaleBias.x + uFogScaleBias.y, 0.0, 1.0));
#endif
    fragColor = vec4(c, alpha);
}
)";

std::string prelude(unsigned f) {
    auto flag = [&](const char* name, unsigned bit) {
        return std::string("#define ") + name + ((f & bit) ? " 1\n" : " 0\n");
    };
    return "#version 300 es\n" + flag("TEXTURED", Textured) +
           flag("DECAL_TEXTURE", (f & Textured) ? unsigned{DecalTexture} : 0u) +
           flag("POINT_LIGHTS", PointLights) + flag("DOUBLE_SIDED", DoubleSided) + flag("FOGGED", Fogged);
}

}  // namespace

std::string meshVertexShader(unsigned features) { return prelude(features) + kVertex; }
std::string meshFragmentShader(unsigned features) { return prelude(features) + kFragment; }

}  // namespace eng::detail
