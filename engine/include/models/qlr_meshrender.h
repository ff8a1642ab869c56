// Drawing mesh models: the skinning the draw and decal code call, the depth
// sort key of translucent meshes and the limits of decals on meshes. The
// drawing itself is MeshObject's (RenderGroup, RenderLOD, AddDecal).
#pragma once
#include "math/qlr_matrix.h"
#include "models/qlr_meshlod.h"

namespace qlr {

class MeshObject;

// The processor skinning that drawing and decals use: by default the
// models layer's own (MeshObject::PrepareMatrices, GetSkinnedMesh,
// SkinDecalVertices); tests may put others in. A missing entry leaves what
// needs it undone: bone palettes stay the identity, skinned meshes take no
// decals, dynamic decals are not drawn.
struct MeshSkinning {
    // One palette entry per bone-palette entry of the mesh, from the
    // instance's node transforms.
    void (*prepareMatrices)(const MeshObject* object, const MeshLOD* level, uint mesh, const Matrix43* nodes,
                            Matrix34* out) = nullptr;
    // The skinned positions of one mesh of a level, one per vertex (w 0);
    // 0 when the mesh cannot be skinned.
    int (*skinnedMesh)(MeshObject* object, uint level, uint mesh, const Matrix34* palette, Vector4* out) = nullptr;
    // The positions of the listed vertices of a skinned mesh, each carried
    // by the first bone of its skin info alone; false when it cannot.
    bool (*decalVertices)(const XMesh& mesh, const Matrix34* palette, const ushort* vertices, uint count,
                          Vector3* out) = nullptr;
};

QLR_API void SetMeshSkinning(const MeshSkinning& skinning);
QLR_API const MeshSkinning& GetMeshSkinning();

// Decal limits of meshes.
struct MeshDecalLimits {
    static constexpr uint SKINNED_FACES = 6144;
    static constexpr uint SKINNED_TANGENTS = 8191;
    static constexpr uint STATIC_FACES = 16384;
    static constexpr uint DYNAMIC_PER_MESH = 8;
    static constexpr uint STATIC_PER_MESH = 64;
    // Distinct mesh vertices one dynamic decal may span when drawn.
    static constexpr uint DRAWN_VERTICES = 8192;
    // Surface parameters of materials that take no decals.
    static constexpr uint NO_DECAL_SURFACES = 0x40030;
    // The least facing (triangle normal, not normalised, along the decal
    // direction) of a triangle that takes a decal.
    static constexpr float MIN_FACING = 0.0001f;
};

// The render-list key of a translucent mesh: the camera point nearest to
// the entity's world box, quantised by 96, measured from the sort origin
// along the sort direction (the z term negated) gives the depth; the key is
// ((2047 - depth) << 16) + (bias << 12) + id, formed unsigned, with the
// depth kept within [2047 - 65535, 2047] so that the depth part stays in 16
// bits. A depth that is not a number counts as 2047.
QLR_API uint MeshDepthSortKey(const Vector3& camera, const AAB& box, const Vector3& origin,
                              const Vector3& direction, int bias, uint id);

} // namespace qlr
