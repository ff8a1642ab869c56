// Terrain rays, segments, boxes, sight lines and traces from the bytes: the
// first bytes pick a height field of 32 x 32 quads (a base, a slope and a
// few raised samples), holes and the scales; then each group of bytes is a
// query with points near the terrain (or, for a flag byte, any float at
// all). Every query stays inside the height map, and what it answers lies
// on the terrain: hit quads inside it, trace fractions within 0 ... 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/qlr_logseam.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"

#include "fuzz_bytes.h"

using namespace qlr;
using fuzz_bytes::FuzzBytes;

namespace {

void QuietRay(int, const char*, void*) {}

// A coordinate around the terrain (-8 ... 40 samples), a height around the
// field, or with the flag any float.
float Coordinate(FuzzBytes& in, bool wild)
{
    return wild ? in.Bits() : static_cast<float>(in.Byte()) * (48.0f / 255.0f) - 8.0f;
}
float Height(FuzzBytes& in, bool wild)
{
    return wild ? in.Bits() : 30000.0f + static_cast<float>(in.Byte()) * 40.0f;
}

void CheckQuad(const IntersectedTriangle& r)
{
    if (r.quadX < 0 || r.quadY < 0 || r.quadX > 31 || r.quadY > 31)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(QuietRay, nullptr);
    static const bool cacheHeld = TerrainBlock::InitBlocksCache(TerrainBlock::QUADS);
    (void)cacheHeld;
    if (size > 4096)
        return 0;
    FuzzBytes in(data, size);
    std::unique_ptr<Terrain, void (*)(Terrain*)> owned(Terrain::Create(nullptr, TERRAIN_MODE_GAME),
                                                       [](Terrain* t) { Terrain::Release(&t); });
    Terrain& terrain = *owned;
    terrain.SetUnitScale(1.0f + static_cast<float>(in.Byte() % 4));
    terrain.SetSize(32, 32, 0);
    const int base = 30000 + in.Byte() * 20;
    const int slopeX = static_cast<int>(in.Byte()) - 128;
    const int slopeY = static_cast<int>(in.Byte()) - 128;
    std::vector<uint16_t> heights(33 * 33);
    for (int y = 0; y <= 32; ++y)
        for (int x = 0; x <= 32; ++x)
            heights[static_cast<size_t>(y * 33 + x)] = static_cast<uint16_t>(base + slopeX * x + slopeY * y);
    for (int i = in.Byte() % 16; i > 0; --i)
        heights[in.Byte() % heights.size()] = static_cast<uint16_t>(30000 + in.Byte() * 40);
    terrain.SetHeights(heights.data());
    terrain.SetHeightScale(0.25f + static_cast<float>(in.Byte() % 8) * 0.25f);
    terrain.SetHolesLoaded(in.Byte() & 1);
    for (int i = in.Byte() % 4; i > 0; --i) {
        const float x = static_cast<float>(in.Byte() % 32) + 0.5f;
        const float y = static_cast<float>(in.Byte() % 32) + 0.5f;
        terrain.SetHole(x * terrain.GetUnitScale(), y * terrain.GetUnitScale());
    }

    for (int queries = 0; in.More() && queries < 32; ++queries) {
        const uint8_t kind = in.Byte();
        const bool wild = (kind & 0x80) != 0;
        const uint flags = in.Byte() & 0x7E;
        const Vector3 a(Coordinate(in, wild), Coordinate(in, wild), Height(in, wild));
        const Vector3 b(Coordinate(in, wild), Coordinate(in, wild), Height(in, wild));
        IntersectedTriangle r;
        switch (kind % 8) {
        case 0:
            if (terrain.LineIntersectionTC(a, b - a, r, flags))
                CheckQuad(r);
            break;
        case 1:
            if (terrain.LineIntersectionWC(terrain.TerrToWorldCoord(a), b - a, r, flags))
                CheckQuad(r);
            break;
        case 2:
            if (terrain.IsPointVisibleTC(a, b, r, flags) == TERRVIS_HIDDEN && (flags & TERRINTERS_PLANE))
                (void)r.plane;
            break;
        case 3:
            terrain.IsPointVisibleWC(terrain.TerrToWorldCoord(a), terrain.TerrToWorldCoord(b), r, flags);
            break;
        case 4: {
            TerrainTrace trace;
            trace.start = terrain.TerrToWorldCoord(a);
            trace.end = terrain.TerrToWorldCoord(b);
            if (!terrain.Trace(&trace) && !(trace.fraction >= 0.0f && trace.fraction <= 1.0f) &&
                !std::isnan(trace.start.x + trace.end.x + trace.start.y + trace.end.y + trace.start.z + trace.end.z))
                std::abort();
            break;
        }
        case 5:
            if (terrain.TestIntersectionTTT(a, b, b - a, r, flags & 2))
                CheckQuad(r);
            break;
        case 6:
            if (terrain.TestTerrainQuadSimple(a, b, r, in.Byte() % 40, in.Byte() % 40, 0.001f) != TERRINTERS_NONE)
                CheckQuad(r);
            break;
        default: {
            const Vector3 lo(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
            const Vector3 hi(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
            const AAB box(terrain.TerrToWorldCoord(lo), terrain.TerrToWorldCoord(hi));
            terrain.AABIntersection(box);
            Matrix43 frame;
            frame.SetIdentity();
            frame[3] = Vector3(1.0f, -2.0f, 0.5f);
            terrain.OBBIntersection(box, frame, AAB(lo - hi, hi - lo));
            break;
        }
        }
    }
    return 0;
}
