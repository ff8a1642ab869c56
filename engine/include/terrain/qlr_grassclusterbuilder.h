// Building one grass cluster of a cached block: its centre, rectangle and
// height bounds, the grass materials growing in it (decoded from the
// compiled cluster info, or read from the block's quad-material grid) and
// the shader values of each; and packing a built cluster into the compiled
// record.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialmanager.h"

namespace qlr {

class GrassBlockCache;

struct ClusterBuildMaterial {
    int layerPosition = -1;
    int slot = -1;
    GrassMaterialManager::MaterialSet* set = nullptr;
    Vector4 origin = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 layerMask = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    // 1 / size, size / 2, overlap, base-layer term.
    Vector4 sizeOverlap = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4 orientation = Vector4(1.0f, 0.0f, 0.0f, 1.0f);
};

struct ClusterBuildInfo {
    GrassBlockCache* cell = nullptr;
    float centreX = 0.0f, centreY = 0.0f, centreZ = 0.0f;
    float worldMinX = 0.0f, worldMinY = 0.0f;
    float localMinX = 0.0f, localMinY = 0.0f;
    AAB box = AAB(9999999.0f, 9999999.0f, 9999999.0f, -9999999.0f, -9999999.0f, -9999999.0f);
    // The lowest and highest raw sample under the cluster.
    uint16_t minSample = 0xFFFF;
    uint16_t maxSample = 0;
    uint materialCount = 0;
    ClusterBuildMaterial materials[5];
};

class QLR_API GrassClusterBuilder {
public:
    static constexpr uint32_t NO_MATERIALS = 0xFFFFFFFFu;
    // The message a compiled record that cannot be decoded gives (once).
    static constexpr const char* DECODE_ERROR =
        "GrassClutter : Some error when decompiling, why? Continuing with online decompiling...";

    // Builds cluster (column, row) of the cell's block.
    static void BuildCluster(GrassBlockCache* cell, uint row, uint column, ClusterBuildInfo& out);
    static void ComputeClusterBounds(ClusterBuildInfo& info, const RectangleTemplate<float>& rect,
                                     const GrassManager::ClusterInfo* compiled);
    static uint CollectClusterMaterials(ClusterBuildInfo& info, const RectangleTemplate<float>& rect,
                                        const GrassManager::ClusterInfo* compiled);
    static void ComputeClusterMaterialParams(ClusterBuildInfo& info);
    // The mask of the layers painted over the material's; answers the
    // base-layer term (1 when the material lies on the base layer).
    static float ComputeLayerMask(const ClusterBuildInfo& info, const GrassMaterialManager::MaterialSet* set,
                                  Vector4& mask);
    // The slots a materials word names, lowest nibble first, for a block of
    // slotCount slots: their count, or -1 when the word names a slot the
    // block does not have or one slot twice. 0 for NO_MATERIALS.
    static int DecodeMaterials(uint32_t word, uint slotCount, int (&slots)[5]);
    // The word of the built materials (slot 0 kept in the lowest nibble).
    static uint32_t EncodeMaterials(const ClusterBuildInfo& info);
    // The compiled record of a built cluster.
    static GrassManager::ClusterInfo Pack(const ClusterBuildInfo& info);
    // Thomas Wang's 32-bit integer hash.
    static uint32_t WangHash(uint32_t k);
    // The orientation of a cluster whose world minimum is (x, y).
    static Vector4 Orientation(float worldMinX, float worldMinY);
    // Whether the decoding message was given since start-up.
    static bool DecodeErrorLogged();
};

} // namespace qlr
