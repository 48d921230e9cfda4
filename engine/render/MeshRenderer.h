// Draws a mesh with a material at its scene object's pose.
// Static renderers (isStatic set before they are first drawn) are merged with their neighbours of a
// like material into a few large batches; moving them later still works but rebuilds their batch.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Behaviour.h"

namespace eng {

class MeshRenderer : public Behaviour {
public:
    MeshPtr mesh;
    MaterialPtr sharedMaterial;
    bool visible = true;      // hidden renderers stay registered (cheap to show again)
    bool isStatic = false;    // never moves: merged into static batches
    int renderLayerMask = 0;  // reserved
    // Drawn only while the camera is at least minDistance and less than maxDistance metres away
    // (0: no limit), both times the renderer's detail distance scale (the quality setting). A
    // detailed model and its simpler stand-in split the range at one distance. Static renderers
    // measure from their chunk of ground, so a pair on one object always switches together.
    float minDistance = 0.0f;
    float maxDistance = 0.0f;

    MeshRenderer() = default;
    MeshRenderer(MeshPtr m, MaterialPtr mat, bool isStaticGeometry = false)
        : mesh(std::move(m)), sharedMaterial(std::move(mat)), isStatic(isStaticGeometry) {}
    MeshRenderer(const MeshRenderer& o);

    // This renderer's own material: copied from the shared one on first use, so changing it
    // (a lamp's glow) leaves the other renderers alone.
    Material& material();
    bool hasOwnMaterial() const { return ownMaterial_; }
    // The material drawn (own copy or shared); null when none is set.
    const Material* drawnMaterial() const { return sharedMaterial.get(); }

    // World-space box of the mesh at the current pose; empty without a mesh.
    Bounds worldBounds() const;

    void onEnable() override;
    void onDisable() override;

private:
    bool ownMaterial_ = false;
};

}  // namespace eng
