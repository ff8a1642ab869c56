// Per-quad terrain materials from the bytes: they are the body of one
// "BMAT" hunk after its block coordinates (material count, names, the
// "QTRE" map), read into the first block of a one-block terrain whose
// material system holds the default material and two more. Reading never
// reads or writes outside its arrays; a block that read a map answers a
// material of its own for every quad, and what it writes back reads back
// to the same answers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_materialsystem.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainquadmaterial.h"

using namespace qlr;

namespace {

void QuietQuadMat(int, const char*, void*) {}

void PutBigQuadMat(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutHunkQuadMat(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body)
{
    out.insert(out.end(), id, id + 4);
    PutBigQuadMat(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// A data file of a 32 x 32 terrain holding the "BMAT" body.
std::vector<uint8_t> DataFileQuadMat(const uint8_t* bmat, size_t size)
{
    std::vector<uint8_t> hunks;
    std::vector<uint8_t> head;
    for (uint32_t v : {33u, 33u, 33u, 33u})
        PutBigQuadMat(head, v);
    PutHunkQuadMat(hunks, "HEAD", head);
    PutHunkQuadMat(hunks, "HGHT", std::vector<uint8_t>(33 * 33 * 2, 0));
    std::vector<uint8_t> body(8, 0); // block (0, 0)
    body.insert(body.end(), bmat, bmat + size);
    std::vector<uint8_t> records;
    PutHunkQuadMat(records, "BMAT", body);
    PutHunkQuadMat(hunks, "TMAT", records);
    std::vector<uint8_t> out = {'F', 'O', 'R', 'M'};
    PutBigQuadMat(out, static_cast<uint32_t>(hunks.size() + 4));
    out.insert(out.end(), {'T', 'H', 'G', 'T'});
    out.insert(out.end(), hunks.begin(), hunks.end());
    return out;
}

using TerrainHolder = std::unique_ptr<Terrain, void (*)(Terrain*)>;

TerrainHolder LoadQuadMat(const std::vector<uint8_t>& file)
{
    TerrainHolder terrain(Terrain::Create(nullptr, TERRAIN_MODE_GAME), [](Terrain* t) { Terrain::Release(&t); });
    terrain->SetName("fuzz");
    terrain->SetSize(32, 32, 0);
    CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    if (!terrain->LoadTerrainData(&stream, nullptr, nullptr))
        std::abort(); // the heights are whole: only the block may fail
    return terrain;
}

// The materials of every quad (and of the far edges).
std::vector<Material*> Answers(const TerrainQuadMaterial* quads)
{
    std::vector<Material*> out;
    for (int y = 0; y <= 32; ++y)
        for (int x = 0; x <= 32; ++x) {
            Material* m = quads->GetMaterial(static_cast<float>(x), static_cast<float>(y));
            if (m && quads->GetMaterialIndex(m) < 0)
                std::abort();
            out.push_back(m);
        }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(QuietQuadMat, nullptr);
    static const bool cacheHeld = TerrainBlock::InitBlocksCache(TerrainBlock::QUADS);
    static MaterialSystem* system = [] {
        MaterialSystem* s = CreateMaterialSystem(nullptr, nullptr, true);
        for (const char* name : {"terrain/default_material", "terrain/rock", "terrain/sand"})
            s->GetMaterial(CStr(name));
        return s;
    }();
    (void)cacheHeld;
    (void)system;
    if (size > (1u << 14))
        return 0;
    TerrainHolder terrain = LoadQuadMat(DataFileQuadMat(data, size));
    const TerrainQuadMaterial* quads = terrain->GetBlockQuadMaterial(0, 0);
    if (quads->GetMaterialCount() < 0 || quads->GetMaterialCount() > TerrainQuadMaterial::MAX_MATERIALS)
        std::abort();
    const std::vector<Material*> answers = Answers(quads);

    MemoryBuffer buffer;
    CMemoryOutputStream out(&buffer);
    if (!terrain->SaveTerrainData(&out))
        std::abort();
    const std::vector<uint8_t> saved(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    TerrainHolder again = LoadQuadMat(saved);
    // A block with names that are no materials reads back as one without.
    if (quads->GetMaterialCount() >= 2 && Answers(again->GetBlockQuadMaterial(0, 0)) != answers)
        std::abort();
    return 0;
}
