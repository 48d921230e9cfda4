// OpenGL ES 3 backend: per-pixel hemisphere ambient, sun and point lights, emission and distance fog
// for meshes; textured, clipped triangles for the interface overlay; textures; read-back.
#include "engine/render/GlesRenderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MipChain.h"
#include "engine/render/detail/MeshShader.h"

namespace eng {

namespace {

// Maps pixels with the origin at the bottom left to clip space. With uScreen.x = 800, x = 0 gives
// -1, x = 200 gives -0.5 and x = 800 gives +1. No y flip is needed because both spaces run
// upwards.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With uAlphaTex set, the red channel becomes the alpha of a white texel. The vertex colour then
// supplies the hue and its alpha scales the coverage: red 0.5 under a vertex alpha of 0.8 gives
// 0.4.
const char* kUiFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaTex == 1) t = vec4(1.0, 1.0, 1.0, t.r);
    fragColor = t * vColor;
}
)";

// A full-screen triangle with a vertical gradient (the sky).
const char* kSkyVs = R"(#version 300 es
out float vT;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vT = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
// The clamp keeps flat bands at both ends of the gradient: pure uHorizon up to vT = 0.1875, pure
// uTop from vT = 0.8125, and an even mix at vT = 0.5.
const char* kSkyFs = R"(#version 300 es
precision mediump float;
in float vT;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uHorizon, uTop, clamp(vT * 1.6 - 0.3, 0.0, 1.0)), 1.0); }
)";

// Returns 0 on failure, a value GL never gives to a real shader, and puts the driver's log in err,
// cut to 1023 characters. On success the caller owns the shader and has to delete it.
GLuint compile(GLenum type, const char* src, std::string& err) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        err = buf;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two sources, or returns 0 with the reason in err. Each early return frees
// what was made up to that point, so a failed link leaves no GL objects behind.
GLuint link(const char* vs, const char* fs, std::string& err) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, err);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, err);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion and frees it together with the program, so
    // both can be dropped here whether or not the link worked.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        err = buf;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The interleaved layout of a mesh's vertex buffer. The attribute pointers in upload() take their
// offsets from it, and the locations 0 to 3 there follow the order of these fields.
struct GpuVertex {
    float pos[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};
// 12 + 12 + 4 + 8 bytes. Padding, or a field added without thought for the buffer layout, stops
// the build here.
static_assert(sizeof(GpuVertex) == 36);

// Clamps to 0..1 and rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128, and anything above
// 1 becomes 255.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Bright colours keep their hue instead of clipping to white or cyan.
Color keepHue(const Color& c) {
    // Dividing by the largest channel keeps the ratios between them: (2, 1, 0.5) becomes (1, 0.5,
    // 0.25). Alpha is left alone, and colours already within range come back unchanged.
    float m = std::max({c.r, c.g, c.b});
    if (m <= 1.0f) return c;
    return {c.r / m, c.g / m, c.b / m, c.a};
}

// Holds all GL objects of the backend, so the context it was made with must be current for each
// call, the destructor included. Meshes are cached by id and version and uploaded when first drawn
// or prepared. Textures are reached through ids of its own rather than GL names. draw() clears the
// window, runs the camera passes in the order given, then puts the overlays on top.
class GlesRenderer final : public Renderer {
public:
    // Must succeed before anything else is called: it links the plainest mesh program and creates
    // the white texture, and both serve as fallbacks later on.
    bool init(std::string& err) {
        if (!link3(err)) return false;
        glGenVertexArrays(1, &uiVao_);
        glGenBuffers(1, &uiVbo_);
        glGenBuffers(1, &uiIbo_);
        // The vertex array records the attribute layout and the index buffer binding, so
        // drawOverlays() only has to bind uiVao_ to get both back.
        glBindVertexArray(uiVao_);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                              reinterpret_cast<void*>(offsetof(Vertex2D, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                              reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                              reinterpret_cast<void*>(offsetof(Vertex2D, color)));
        glBindVertexArray(0);
        // The sky shader makes its corners from gl_VertexID, so this vertex array stays without
        // attributes. It exists to have something of our own bound for that draw.
        glGenVertexArrays(1, &skyVao_);
        const uint8_t white[4] = {255, 255, 255, 255};
        GLuint t = makeTexture(1, 1, white, false);
        // Placed in the map directly under id 0, since createTexture() hands out ids from 1
        // upwards.
        textures_[kWhiteTexture] = {t, {1, 1, false}};
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Mesa's CPU rasterizers; a flush mid-frame would only cost a tiled mobile GPU.
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        softwareRasterizer_ =
            renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
        // An error raised by the setup calls counts as failure, and createGlesRenderer() then
        // throws the object away.
        return glGetError() == GL_NO_ERROR;
    }

    // Also runs after a failed init(). Names that were never created are still 0, and GL ignores 0
    // in its delete calls.
    ~GlesRenderer() override {
        for (auto& [id, m] : meshes_) freeMesh(m);
        for (auto& [id, t] : textures_) glDeleteTextures(1, &t.gl);
        glDeleteBuffers(1, &uiVbo_);
        glDeleteBuffers(1, &uiIbo_);
        glDeleteVertexArrays(1, &uiVao_);
        glDeleteVertexArrays(1, &skyVao_);
        for (MeshProgram& p : meshPrograms_)
            if (p.id) glDeleteProgram(p.id);
        glDeleteProgram(uiProg_);
        glDeleteProgram(skyProg_);
    }

    const char* name() const override { return "gles3"; }
    bool headless() const override { return false; }

    void draw(const RenderFrame& f) override {
        // Kept at 1 or more so that the viewport and the division by uScreen in the interface
        // shader stay valid for a minimised or empty window. readPixels() uses the same size
        // afterwards.
        width_ = std::max(1, f.width);
        height_ = std::max(1, f.height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Scissor and write masks also limit glClear, so they are opened first. Otherwise state
        // left by an earlier frame could keep parts of the window from being cleared.
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, width_, height_);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(f.clearWhenNoCamera.r, f.clearWhenNoCamera.g, f.clearWhenNoCamera.b, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Passes are drawn in list order, so a later camera paints over an earlier one where their
        // rectangles overlap.
        for (const CameraPass& p : f.passes) drawPass(f, p);
        drawOverlays(f);
    }

    // Reads back the frame at the size of the last draw(). Before the first draw the size is 0 and
    // the result is false. w and h are written even on failure, while rgba is touched only on
    // success.
    bool readPixels(int& w, int& h, std::vector<uint8_t>& rgba) override {
        w = width_;
        h = height_;
        if (w <= 0 || h <= 0) return false;
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        if (glGetError() != GL_NO_ERROR) return false;
        rgba.resize(px.size());
        size_t stride = static_cast<size_t>(w) * 4;
        // GL delivers the bottom row first and callers get the top row first, so rows are swapped:
        // with h = 3, row 0 goes to 2, row 1 stays and row 2 goes to 0.
        for (int y = 0; y < h; ++y) std::memcpy(&rgba[(h - 1 - y) * stride], &px[y * stride], stride);
        return true;
    }

    // Uploads a mesh ahead of its first draw, so that the cost does not fall into a frame. Returns
    // true only when an upload really took place; an empty mesh or one already current gives
    // false.
    bool prepareMesh(const Mesh& mesh) override {
        auto it = meshes_.find(mesh.id());
        if (mesh.indices.empty() ||
            (it != meshes_.end() && it->second.vao && it->second.version == mesh.version()))
            return false;
        upload(mesh);
        // Leaves no mesh's vertex array bound, because a later index buffer binding would
        // otherwise be recorded into it.
        glBindVertexArray(0);
        return true;
    }

    // Unknown ids are skipped, so a mesh that was never drawn can be listed. If a released mesh is
    // drawn again, upload() simply builds it anew.
    void releaseMeshes(const std::vector<uint64_t>& ids) override {
        for (uint64_t id : ids) {
            auto it = meshes_.find(id);
            if (it == meshes_.end()) continue;
            freeMesh(it->second);
            meshes_.erase(it);
        }
    }

    // A size outside 1..16384 is logged and answered with the white texture, so the caller still
    // gets an id that can be drawn with.
    TextureId createTexture(int width, int height, const uint8_t* rgba, bool smooth) override {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
            log::error("Renderer: bad texture size " + std::to_string(width) + "x" + std::to_string(height));
            return kWhiteTexture;
        }
        TextureId id = nextTexture_++;
        textures_[id] = {makeTexture(width, height, rgba, smooth), {width, height, smooth}};
        return id;
    }

    // Levels 1.. of the bound texture, made on the CPU (see MipChain), in level 0's format (a
    // texture whose levels differ is incomplete and samples black).
    static void uploadMipLevels(int width, int height, const uint8_t* rgba) {
        // Level 0 is already in place from makeTexture(), so the chain is numbered from 1.
        int level = 1;
        for (const MipLevel& m : mipChain(width, height, rgba))
            glTexImage2D(GL_TEXTURE_2D, level++, GL_RGBA8, m.width, m.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         m.rgba.data());
    }

    // Starts as a plain smooth texture and then gets its smaller levels. The minifying filter is
    // switched to the mipmapped one only after the levels have been uploaded.
    TextureId createSurfaceTexture(int width, int height, const uint8_t* rgba) override {
        TextureId id = createTexture(width, height, rgba, true);
        // The white id here means the size was refused. Going on would attach mip levels to the
        // shared white texture.
        if (id == kWhiteTexture) return id;
        Tex& t = textures_[id];
        // Tells updateTexture() that the smaller levels have to be rebuilt after a change to level
        // 0.
        t.mipmaps = true;
        glBindTexture(GL_TEXTURE_2D, t.gl);
        uploadMipLevels(width, height, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        return id;
    }

    // Replaces a rectangle of level 0. Unknown ids, the white texture and null pixels are ignored
    // without a message; a rectangle that leaves the texture is logged and dropped, for example x
    // = 250 with w = 10 in a texture 256 wide.
    void updateTexture(TextureId id, int x, int y, int w, int h, const uint8_t* rgba) override {
        auto it = textures_.find(id);
        if (it == textures_.end() || id == kWhiteTexture || !rgba) return;
        const TextureInfo& ti = it->second.info;
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > ti.width || y + h > ti.height) {
            log::error("Renderer: texture update outside texture " + std::to_string(id));
            return;
        }
        glBindTexture(GL_TEXTURE_2D, it->second.gl);
        // Rows arrive top first and are stored that way: v = 0 is the top row.
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        // Without this, distant surfaces would go on showing the old picture from the smaller
        // levels.
        if (it->second.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    }

    void destroyTexture(TextureId id) override {
        // The white texture has to outlive all others, because glTexture() falls back to it for
        // ids it does not know.
        if (id == kWhiteTexture) return;
        auto it = textures_.find(id);
        if (it == textures_.end()) return;
        glDeleteTextures(1, &it->second.gl);
        textures_.erase(it);
    }

    bool textureInfo(TextureId id, TextureInfo& out) const override {
        auto it = textures_.find(id);
        if (it == textures_.end()) return false;
        out = it->second.info;
        return true;
    }
    // Includes the built-in white texture, so the count is 1 right after init().
    int textureCount() const override { return static_cast<int>(textures_.size()); }

private:
    // The GL side of one mesh. version is the Mesh version last uploaded, count the number of
    // indices to draw, and the byte sizes are what the buffers have allocated, which may be more
    // than the current data fills.
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        uint32_t version = 0;
        GLsizei count = 0;
        size_t vboBytes = 0, iboBytes = 0;
    };
    struct Tex {
        GLuint gl;
        TextureInfo info;
        bool mipmaps = false;
    };
    // linkMeshProgram() fills this by position, so the order of the fields must match the list of
    // names there.
    struct MeshUniforms {
        GLint viewProj, model, normalMat, tex, color, emission, sunDir, sunColor, sky, ground, camPos,
            fogColor, fogScaleBias, unlit, lightCount, lightPos, lightColor;
    };
    // One mesh program per feature set, linked when first needed. Its per-pass uniforms are set
    // when it is first used in a pass.
    struct MeshProgram {
        GLuint id = 0;
        // Set after a failed link so that the variant is not compiled and logged again on each
        // draw.
        bool failed = false;
        MeshUniforms u{};
        // The passSerial_ for which the per-pass uniforms were last set. The serial is raised
        // before each pass and so starts at 1, which makes a new program with 0 count as out of
        // date.
        uint32_t pass = 0;
        // Last value sent to uUnlit: 0, 1, or -1 for not yet sent in this pass.
        int unlit = -1;
    };

    bool linkMeshProgram(unsigned features, std::string& err) {
        MeshProgram& p = meshPrograms_[features];
        const std::string vs = detail::meshVertexShader(features), fs = detail::meshFragmentShader(features);
        p.id = link(vs.c_str(), fs.c_str(), err);
        if (!p.id) {
            p.failed = true;
            return false;
        }
        // A uniform the variant does not use has location -1, and GL ignores writes to it. This
        // lets the drawing code set uniforms without asking which variant it has.
        auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.u = {u("uViewProj"), u("uModel"),     u("uNormalMat"),    u("uTex"),   u("uColor"),
               u("uEmission"), u("uSunDir"),    u("uSunColor"),     u("uSky"),   u("uGround"),
               u("uCamPos"),   u("uFogColor"),  u("uFogScaleBias"), u("uUnlit"), u("uLightCount"),
               u("uLightPos"), u("uLightColor")};
        return true;
    }

    // The program for a draw's features, its pass uniforms set; the plainest one when a variant
    // does not link (logged once).
    MeshProgram& useMeshProgram(unsigned features) {
        MeshProgram* p = &meshPrograms_[features];
        if (!p->id && !p->failed) {
            std::string err;
            if (!linkMeshProgram(features, err))
                log::error("Renderer: mesh program " + std::to_string(features) + " did not link: " + err);
        }
        // Set 0 is linked in init(), which fails without it, so this fallback exists. The caller
        // must take uniform locations from the returned program, not from the one it asked for.
        if (!p->id) p = &meshPrograms_[0];
        if (p->id != currentProgram_) {
            glUseProgram(p->id);
            currentProgram_ = p->id;
        }
        // Uniform values belong to a program and survive switching away from it, so each program
        // needs these only once per pass, however often the draws alternate between variants.
        if (p->pass != passSerial_) {
            p->pass = passSerial_;
            p->unlit = -1;
            const SceneLighting& L = frame_->lighting;
            glUniformMatrix4fv(p->u.viewProj, 1, GL_FALSE, viewProj_.m);
            glUniform3f(p->u.sunDir, L.sunDirection.x, L.sunDirection.y, L.sunDirection.z);
            glUniform3f(p->u.sunColor, L.sunColor.r, L.sunColor.g, L.sunColor.b);
            glUniform3f(p->u.sky, L.skyAmbient.r, L.skyAmbient.g, L.skyAmbient.b);
            glUniform3f(p->u.ground, L.groundAmbient.r, L.groundAmbient.g, L.groundAmbient.b);
            glUniform3f(p->u.camPos, camPos_.x, camPos_.y, camPos_.z);
            // The floor avoids a division by zero when fog start and end coincide. Scale and bias
            // turn a distance d into d * scale + bias: for fog from 50 to 250 they are 0.005 and
            // -0.25, giving 0 at 50, 0.5 at 150 and 1 at 250.
            const float fogSpan = std::max(L.fogEnd - L.fogStart, 1e-3f);
            glUniform2f(p->u.fogScaleBias, 1.0f / fogSpan, -L.fogStart / fogSpan);
            glUniform3f(p->u.fogColor, L.fogColor.r, L.fogColor.g, L.fogColor.b);
            glUniform1i(p->u.tex, 0);
        }
        return *p;
    }

    bool link3(std::string& err) {
        // Only the plainest mesh program is linked up front; the others wait until a draw needs
        // them.
        if (!linkMeshProgram(0, err)) return false;
        uiProg_ = link(kUiVs, kUiFs, err);
        if (!uiProg_) return false;
        skyProg_ = link(kSkyVs, kSkyFs, err);
        if (!skyProg_) return false;
        uiScreen_ = glGetUniformLocation(uiProg_, "uScreen");
        uiTex_ = glGetUniformLocation(uiProg_, "uTex");
        uiAlpha_ = glGetUniformLocation(uiProg_, "uAlphaTex");
        skyTop_ = glGetUniformLocation(skyProg_, "uTop");
        skyHorizon_ = glGetUniformLocation(skyProg_, "uHorizon");
        return true;
    }

    // smooth selects two things at once: linear filtering with repeat, or nearest filtering with
    // clamping to the edge. The new texture is left bound, which createSurfaceTexture() does not
    // rely on.
    GLuint makeTexture(int w, int h, const uint8_t* rgba, bool smooth) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
        // Has to be set even for plain textures: GL's default minifying filter expects mipmaps,
        // and without them the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, smooth ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, smooth ? GL_REPEAT : GL_CLAMP_TO_EDGE);
        return t;
    }

    // An id that is unknown or already destroyed draws as white instead of failing.
    GLuint glTexture(TextureId id) const {
        auto it = textures_.find(id);
        return it == textures_.end() ? textures_.at(kWhiteTexture).gl : it->second.gl;
    }

    void freeMesh(GpuMesh& m) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
    }

    // Returns the mesh's GL copy, refreshed first if the version has changed. The pointer leads
    // into meshes_ and holds until the mesh is released. The mesh's vertex array is left bound
    // only when an upload took place, so callers bind it themselves.
    const GpuMesh* upload(const Mesh& mesh) {
        GpuMesh& g = meshes_[mesh.id()];
        if (g.vao && g.version == mesh.version()) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                                  reinterpret_cast<void*>(offsetof(GpuVertex, pos)));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                                  reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                                  reinterpret_cast<void*>(offsetof(GpuVertex, color)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                                  reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
        } else {
            // The index buffer binding belongs to the vertex array, so this must come before the
            // index upload below, which would otherwise write into another object's buffer.
            glBindVertexArray(g.vao);
        }
        const Mesh* src = &mesh;
        Mesh withNormals;
        // Normals that are absent or do not match the positions in number are computed on a copy,
        // as the mesh is const. From here on src, not mesh, is the source of the data.
        if (mesh.normals.size() != mesh.positions.size()) {
            withNormals = mesh;
            withNormals.recalculateNormals();
            src = &withNormals;
        }
        std::vector<GpuVertex> v(src->positions.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Vec3& p = src->positions[i];
            const Vec3& n = src->normals[i];
            // Colours and texture coordinates may be shorter than the positions: the remaining
            // vertices become white with uv (0, 0).
            Color c = i < src->colors.size() ? src->colors[i] : Color::white();
            Vec2 uv = i < src->uvs.size() ? src->uvs[i] : Vec2{};
            v[i] = {{p.x, p.y, p.z},
                    {n.x, n.y, n.z},
                    {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)},
                    {uv.x, uv.y}};
        }
        size_t vb = v.size() * sizeof(GpuVertex), ib = src->indices.size() * sizeof(uint32_t);
        // Unlike the index buffer, this binding is not part of the vertex array and has to be made
        // again each time.
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // Storage is reused while the data fits and fills at least half of it. With 1000 bytes
        // allocated, 600 are written in place, while 400 or 1200 reallocate. A mesh that changes
        // often thus avoids new storage, and one that shrinks a lot gives memory back.
        if (vb > g.vboBytes || vb < g.vboBytes / 2) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), v.data(), GL_STATIC_DRAW);
            g.vboBytes = vb;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), v.data());
        }
        if (ib > g.iboBytes || ib < g.iboBytes / 2) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), src->indices.data(),
                         GL_STATIC_DRAW);
            g.iboBytes = ib;
        } else {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), src->indices.data());
        }
        // Drawing goes by this count and not by the buffer size, so old indices left behind a
        // smaller update are never drawn.
        g.count = static_cast<GLsizei>(src->indices.size());
        g.version = mesh.version();
        return &g;
    }

    // Draws one camera: clear its rectangle, then opaque items, sky and transparent items, in that
    // order. Sky relies on the depth left by the opaque items, and blending needs everything
    // behind it to be drawn already.
    void drawPass(const RenderFrame& f, const CameraPass& p) {
        glViewport(p.x, p.y, p.width, p.height);
        glScissor(p.x, p.y, p.width, p.height);
        // The viewport does not limit glClear, only the scissor does. Without it, clearing for a
        // small inset camera would wipe the whole window.
        glEnable(GL_SCISSOR_TEST);
        GLbitfield clear = 0;
        if (p.clearColor) {
            glClearColor(p.background.r, p.background.g, p.background.b, 1.0f);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (p.clearDepth) clear |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        if (clear) glClear(clear);
        glDisable(GL_SCISSOR_TEST);

        glEnable(GL_DEPTH_TEST);
        // The sky lies at depth 1.0, the same value the depth buffer is cleared to, so it passes
        // only because equality counts.
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        frame_ = &f;
        viewProj_ = p.projection * p.view;
        camPos_ = p.position;
        // Makes the uniforms of each program count as out of date, since camera and lighting may
        // differ from the last pass.
        ++passSerial_;
        currentProgram_ = 0;
        glActiveTexture(GL_TEXTURE0);
        // Overlays and texture uploads bind textures without updating this cache, so each pass
        // starts with nothing assumed.
        state_ = {};

        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        // A software rasterizer shades the pixels only when the frame is flushed, after the main
        // thread has shaded and binned every vertex: flushed once halfway, its threads shade the
        // first half while the second is submitted.
        long half = 0, submitted = 0;
        if (softwareRasterizer_) {
            for (const DrawItem& it : p.opaque) half += triangles(it);
            half /= 2;
        }
        for (const DrawItem& it : p.opaque) {
            drawItem(f, it);
            // Flushes once at most: after the flush submitted is no longer below half, and the
            // test stops there. For items of 300, 300 and 400 triangles half is 500, so the flush
            // follows the second item, at 600.
            if (half > 0 && submitted < half && (submitted += triangles(it)) >= half) glFlush();
        }
        if (p.sky) {
            // After the opaque geometry, at the far plane: only the pixels still empty are shaded
            // (a full-screen layer is expensive on software GL).
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glUseProgram(skyProg_);
            glUniform3f(skyTop_, p.background.r, p.background.g, p.background.b);
            // With fog on, the horizon takes the fog colour, so that geometry fading into the
            // distance meets a sky of the same colour.
            const Color& h = f.lighting.fog ? f.lighting.fogColor : p.background;
            glUniform3f(skyHorizon_, h.r, h.g, h.b);
            glBindVertexArray(skyVao_);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glDepthMask(GL_TRUE);
            // The sky changed the program and culling without going through the caches. Resetting
            // both makes the next item set them again.
            currentProgram_ = 0;
            state_.cull = -1;
        }
        if (!p.transparent.empty()) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that blending does not thin out the window's alpha: a
            // source alpha of 0.25 over 1 gives 0.25 + 0.75 = 1.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            // Transparent items are still tested against the opaque depth but do not write their
            // own, so they cannot hide one another. They blend in list order.
            glDepthMask(GL_FALSE);
            for (const DrawItem& it : p.transparent) drawItem(f, it);
            glDepthMask(GL_TRUE);
            glDisable(GL_BLEND);
        }
        glBindVertexArray(0);
    }

    // Only an estimate for placing the flush. An indexCount of 0 stands for the whole mesh, as it
    // does in drawItem().
    static long triangles(const DrawItem& it) {
        if (it.indexCount > 0) return it.indexCount / 3;
        return it.mesh ? it.mesh->triangleCount() : 0;
    }

    // What drawItem() last set, to skip repeated GL calls. The defaults match no real value, so
    // the first item of a pass sets both.
    struct DrawState {
        int cull = -1;
        GLuint tex = ~0u;
    };

    // Draws one item, uploading its mesh if needed. Must run inside drawPass(), which sets the
    // camera, the pass serial and the caches it relies on. Items without mesh, material or indices
    // are skipped.
    void drawItem(const RenderFrame& f, const DrawItem& it) {
        if (!it.mesh || !it.material || it.mesh->indices.empty()) return;
        const GpuMesh* g = upload(*it.mesh);
        if (!g || g->count == 0) return;
        const Material& m = *it.material;
        int cull = m.doubleSided ? 0 : 1;
        if (cull != state_.cull) {
            if (cull)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            state_.cull = cull;
        }
        // The limit also protects the fixed arrays filled below, which hold kMaxLightsPerDraw
        // entries.
        const int n = std::min<int>(it.lightCount, kMaxLightsPerDraw);
        // Picks the leanest program for the item. A decal counts only together with a base
        // texture, and fog needs both the scene and the material to ask for it.
        unsigned features = 0;
        if (m.texture != kWhiteTexture)
            features |= detail::Textured | (m.decalTexture ? unsigned{detail::DecalTexture} : 0u);
        if (n > 0) features |= detail::PointLights;
        if (m.doubleSided) features |= detail::DoubleSided;
        if (f.lighting.fog && m.fog) features |= detail::Fogged;
        MeshProgram& prog = useMeshProgram(features);
        const MeshUniforms& mu = prog.u;
        GLuint tex = glTexture(m.texture);
        if (tex != state_.tex) {
            glBindTexture(GL_TEXTURE_2D, tex);
            state_.tex = tex;
        }
        // Remembered per program rather than in state_, because the uniform keeps its value in
        // each program separately.
        if ((m.unlit ? 1 : 0) != prog.unlit) {
            prog.unlit = m.unlit ? 1 : 0;
            glUniform1i(mu.unlit, prog.unlit);
        }
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, it.model.m);
        // Normals through the inverse transpose of the model's 3×3 part.
        Mat4 inv = it.model.inverse();
        // GL reads these nine values column by column, so writing them out row by row performs the
        // transpose.
        float nm[9] = {inv.at(0, 0), inv.at(0, 1), inv.at(0, 2), inv.at(1, 0), inv.at(1, 1),
                       inv.at(1, 2), inv.at(2, 0), inv.at(2, 1), inv.at(2, 2)};
        glUniformMatrix3fv(mu.normalMat, 1, GL_FALSE, nm);
        glUniform4f(mu.color, m.color.r, m.color.g, m.color.b, m.color.a);
        Color e = keepHue(m.emission);
        glUniform3f(mu.emission, e.r, e.g, e.b);
        if (n > 0) {
            glUniform1i(mu.lightCount, n);
            float pos[kMaxLightsPerDraw * 4], col[kMaxLightsPerDraw * 3];
            for (int i = 0; i < n; ++i) {
                const PointLightData& l = f.pointLights[it.lights[i]];
                // Light positions are sent relative to the camera but still along the world axes;
                // no view rotation is applied.
                const Vec3 rel = l.position - camPos_;
                pos[i * 4 + 0] = rel.x;
                pos[i * 4 + 1] = rel.y;
                pos[i * 4 + 2] = rel.z;
                pos[i * 4 + 3] = l.range;
                col[i * 3 + 0] = l.color.r * l.intensity;
                col[i * 3 + 1] = l.color.g * l.intensity;
                col[i * 3 + 2] = l.color.b * l.intensity;
            }
            glUniform4fv(mu.lightPos, n, pos);
            glUniform3fv(mu.lightColor, n, col);
        }
        GLsizei first = 0, count = g->count;
        if (it.indexCount > 0) {
            // A range that starts past the end draws nothing, and one that runs over is cut: first
            // 30 and 50 indices of a 60-index mesh draw 30.
            if (it.firstIndex >= static_cast<uint32_t>(g->count)) return;
            first = static_cast<GLsizei>(it.firstIndex);
            count = std::min(static_cast<GLsizei>(it.indexCount), g->count - first);
        }
        glBindVertexArray(g->vao);
        // With an index buffer bound, the last argument is a byte offset into it and not a
        // pointer, hence the factor of 4 bytes per index.
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
    }

    // Draws the interface lists over the finished passes in list order, without depth test or
    // culling, so later triangles cover earlier ones.
    void drawOverlays(const RenderFrame& f) {
        if (f.overlays.empty()) return;
        glViewport(0, 0, width_, height_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(uiProg_);
        glUniform2f(uiScreen_, static_cast<float>(width_), static_cast<float>(height_));
        glUniform1i(uiTex_, 0);
        glActiveTexture(GL_TEXTURE0);
        // Also brings back uiIbo_ as the index buffer, which the index upload in the loop writes
        // to.
        glBindVertexArray(uiVao_);
        for (const DrawList2D* list : f.overlays) {
            if (!list || list->indices.empty() || list->vertices.empty()) continue;
            glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->vertices.size() * sizeof(Vertex2D)),
                         list->vertices.data(), GL_STREAM_DRAW);
            // Indices past the vertices would read garbage memory on some drivers: drop such lists.
            uint32_t maxIndex = *std::max_element(list->indices.begin(), list->indices.end());
            if (maxIndex >= list->vertices.size()) {
                log::error("Renderer: interface draw list has indices past its vertices; skipped");
                continue;
            }
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(list->indices.size() * sizeof(uint32_t)),
                         list->indices.data(), GL_STREAM_DRAW);
            for (const DrawCommand2D& c : list->commands) {
                // Empty commands and those reaching past the list's indices are skipped one by
                // one; the rest of the list is still drawn.
                if (c.indexCount == 0 || c.firstIndex + c.indexCount > list->indices.size()) continue;
                if (c.clip) {
                    glEnable(GL_SCISSOR_TEST);
                    // clipRect and glScissor share the bottom-left origin, so no flip is needed.
                    // Negative sizes, which GL rejects as an error, become 0 and clip everything
                    // away.
                    glScissor(static_cast<GLint>(std::floor(c.clipRect.x)),
                              static_cast<GLint>(std::floor(c.clipRect.y)),
                              std::max(0, static_cast<GLsizei>(std::ceil(c.clipRect.width))),
                              std::max(0, static_cast<GLsizei>(std::ceil(c.clipRect.height))));
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                glBindTexture(GL_TEXTURE_2D, glTexture(c.texture));
                glUniform1i(uiAlpha_, c.alphaTexture ? 1 : 0);
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(c.firstIndex) * sizeof(uint32_t)));
            }
        }
        // Left off together with blending, so that neither carries over into whatever is drawn
        // next.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    }

    // Indexed by the feature bits themselves, so entry 0 is the program without features.
    MeshProgram meshPrograms_[detail::kMeshFeatureSets];
    GLuint currentProgram_ = 0;
    uint32_t passSerial_ = 0;
    // Borrowed from the caller of draw() and read only while a pass is being drawn.
    const RenderFrame* frame_ = nullptr;
    Mat4 viewProj_;
    Vec3 camPos_;
    GLuint uiProg_ = 0, skyProg_ = 0;
    GLint uiScreen_ = -1, uiTex_ = -1, uiAlpha_ = -1, skyTop_ = -1, skyHorizon_ = -1;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0, skyVao_ = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<TextureId, Tex> textures_;
    TextureId nextTexture_ = 1;
    int width_ = 0, height_ = 0;
    DrawState state_;
    bool softwareRasterizer_ = false;
};

}  // namespace

// Needs a current GL context; without one there is no version string. Returns null when the
// context is not OpenGL ES 3 or setup fails, and the caller must be ready for that.
std::unique_ptr<Renderer> createGlesRenderer() {
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version || std::strstr(reinterpret_cast<const char*>(version), "OpenGL ES 3") == nullptr) {
        log::warning(std::string("Renderer: no OpenGL ES 3 context (") +
                     (version ? reinterpret_cast<const char*>(version) : "none") + "); rendering headless");
        return nullptr;
    }
    auto r = std::make_unique<GlesRenderer>();
    std::string err;
    if (!r->init(err)) {
        log::warning("Renderer: GL setup failed (" + err + "); rendering headless");
        return nullptr;
    }
    return r;
}

}  // namespace eng
