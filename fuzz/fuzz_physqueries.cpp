// Byte-chosen physics queries: a terrain (size, cell size, heights, painted
// types) asked for the triangles inside boxes and for rays, and box and
// plane shapes asked for rays. Floats come straight from the bytes, so not
// a number, infinities and huge values reach every query. A query answers a
// fraction in [0, 1] or a negative number; reported triangles lie in their
// cells; nothing reads out of bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/qlr_logseam.h"
#include "physics/qlr_bulletterrain.h"
#include "physics/qlr_bullettrace.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainquadmaterial.h"

#include "fuzz_bytes.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

class Bytes : public fuzz_bytes::FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;
    // A coordinate: mostly near the terrain, sometimes any float.
    float Coordinate(float span)
    {
        const uint8_t kind = Byte();
        if (kind < 16)
            return Bits();
        return (static_cast<float>(Byte()) / 255.0f) * span * 1.5f - span * 0.25f;
    }
    btVector3 Point(float span, float height)
    {
        const float x = Coordinate(span);
        const float y = Coordinate(span);
        return btVector3(x, y, Coordinate(height) - height * 0.5f);
    }
};

struct Counter : btTriangleCallback {
    int sizeX = 0;
    int sizeY = 0;
    size_t count = 0;
    void processTriangle(btVector3*, int part, int type) override
    {
        const int x = (part >> 16) - 1;
        const int y = part & 0xFFFF;
        if (x < 0 || y < 0 || x >= sizeX - 1 || y >= sizeY - 1 || type < 0 || type > 255)
            __builtin_trap();
        ++count;
    }
};

void CheckFraction(float f)
{
    if (!(f < 0.0f) && !(f >= 0.0f && f <= 1.0f))
        __builtin_trap();
}

const float kCellSizes[] = {32.0f, 1.0f, 0.001f, 4096.0f, 1.0e30f, 3.0e38f, 7.5f, 64.0f};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(Quiet, nullptr);
    // Every terrain shares the blocks' index cache, built when the first one
    // is made and let go with the last: held here for the whole run, so that
    // each input does not build it anew.
    static const bool cacheHeld = TerrainBlock::InitBlocksCache(TerrainBlock::QUADS);
    (void)cacheHeld;
    if (size < 4 || size > 4096)
        return 0;
    Bytes in(data, size);
    // Terrains come in blocks of 32 quads: one or two a side.
    const int cellsX = 32 << (in.Byte() % 2);
    const int cellsY = 32 << (in.Byte() % 2);
    const float cell = kCellSizes[in.Byte() % (sizeof kCellSizes / sizeof kCellSizes[0])];
    std::unique_ptr<Terrain, void (*)(Terrain*)> owned(Terrain::Create(nullptr, TERRAIN_MODE_GAME),
                                                       [](Terrain* t) { Terrain::Release(&t); });
    Terrain& terrain = *owned;
    terrain.SetUnitScale(cell);
    terrain.SetSize(static_cast<uint>(cellsX), static_cast<uint>(cellsY), 0);
    std::vector<uint16_t> heights(static_cast<size_t>(terrain.GetSizeX() * terrain.GetSizeY()));
    for (uint16_t& h : heights)
        h = static_cast<uint16_t>(32768 + (static_cast<int>(in.Byte()) - 128) * 8);
    terrain.SetHeights(heights.data());
    // Quad material maps of two (unnamed) materials on some blocks, the
    // bytes choosing the quads of the second.
    for (int i = in.Byte() % 4; i > 0; --i) {
        const int bx = in.Byte() % (cellsX / 32);
        const int by = in.Byte() % (cellsY / 32);
        Array2D<unsigned char> map(32, 32);
        map.Zero();
        for (int k = in.Byte() % 16; k > 0; --k)
            map.GetItem(in.Byte() % 32, in.Byte() % 32) = 1;
        TerrainQuadMaterial* quads = terrain.GetBlockQuadMaterial(bx, by);
        quads->Release();
        quads->InsertMaterial(nullptr);
        quads->InsertMaterial(nullptr);
        quads->SetData(map);
    }
    BulletTerrainShape shape(&terrain, nullptr, terrain.GetMinHeight() / 32.0f, terrain.GetMaxHeight() / 32.0f);
    shape.setLocalScaling(btVector3(cell / 32.0f, cell / 32.0f, 1.0f));
    static char owner;
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setUserPointer(&owner);

    const float spanX = static_cast<float>(cellsX) * cell / 32.0f;
    const float spanY = static_cast<float>(cellsY) * cell / 32.0f;
    const float span = spanX > spanY ? spanX : spanY;
    const float height = 8.0f * 1024.0f / 32.0f;
    btBoxShape box(btVector3(0.1f + in.Byte() / 16.0f, 0.1f + in.Byte() / 16.0f, 0.1f + in.Byte() / 16.0f));
    btStaticPlaneShape plane(btVector3(0, 0, 1).rotate(btVector3(1, 0, 0), in.Byte() / 64.0f), in.Byte() / 16.0f);
    btTransform identity;
    identity.setIdentity();

    // A bounded number of queries whatever the input's size.
    for (int q = 0; q < 64 && in.More(); ++q) {
        const uint8_t kind = in.Byte() % 3;
        const btVector3 a = in.Point(span, height);
        const btVector3 b = in.Point(span, height);
        if (kind == 0) {
            Counter counter;
            counter.sizeX = terrain.GetSizeX();
            counter.sizeY = terrain.GetSizeY();
            shape.processAllTriangles(&counter, a, b);
            if (counter.count > 2u * static_cast<size_t>(cellsX) * static_cast<size_t>(cellsY))
                __builtin_trap();
        } else if (kind == 1) {
            btVector3 normal(0, 0, 0);
            int record = 0;
            const float f = shape.RayQuery(&object, a, b, normal, record);
            CheckFraction(f);
            if (f >= 0.0f && !(std::fabs(normal.length() - 1.0f) < 1e-3f))
                __builtin_trap();
        } else {
            btVector3 normal(0, 0, 0);
            int record = 0;
            CheckFraction(RayQueryShape(&box, identity, a, b, normal, record));
            CheckFraction(RayQueryShape(&plane, identity, a, b, normal, record));
        }
    }
    return 0;
}
