#include "terrain/qlr_terrainquadmaterial.h"

#include <algorithm>

#include "common/qlr_endian.h"
#include "core/qlr_logseam.h"
#include "files/qlr_iff.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "math/qlr_roundtoint.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainmaterial.h"

namespace qlr {

namespace {

// The most bytes of a name kept (terminator included).
constexpr int QUADMAT_NAME_SIZE = 1024;

// Reads a "BMAT" hunk's content without passing its end.
class QuadMaterialReader {
public:
    QuadMaterialReader(IFFInput& input, int length) : m_Input(input), m_iEnd(input.GetCurrentPosition() + length) {}
    int Left() { return std::max(0, m_iEnd - m_Input.GetCurrentPosition()); }
    bool Int(int& value)
    {
        if (Left() < 4)
            return false;
        uint8_t bytes[4] = {};
        if (m_Input.Read(bytes, 4) != 4)
            return false;
        value = static_cast<int>(LoadLE32(bytes));
        return true;
    }
    // A counted name (its length holds the terminator; -1 no name).
    bool Name(char (&name)[QUADMAT_NAME_SIZE])
    {
        int count = 0;
        name[0] = 0;
        if (!Int(count))
            return false;
        if (count == -1)
            return true;
        if (count < 0 || count > Left())
            return false;
        const int kept = std::min(count, QUADMAT_NAME_SIZE - 1);
        if (m_Input.Read(name, kept) != kept)
            return false;
        name[kept] = 0;
        if (count > kept)
            m_Input.Skip(count - kept);
        return true;
    }

private:
    IFFInput& m_Input;
    int m_iEnd;
};

Material* FindQuadMaterial(const char* name)
{
    MaterialSystem* system = GetMaterialSystem();
    return system && name && *name ? system->FindMaterial(CStr(name)) : nullptr;
}

} // namespace

void TerrainQuadMaterial::Init(Terrain* terrain, TerrainBlock* block)
{
    m_pTerrain = terrain;
    m_pBlock = block;
    Release();
}

void TerrainQuadMaterial::Release()
{
    delete m_pData;
    m_pData = nullptr;
    for (Material*& material : m_pMaterials) {
        if (material)
            material->Release();
        material = nullptr;
    }
    m_iCount = 0;
}

void TerrainQuadMaterial::Append(Material* material)
{
    if (m_iCount >= MAX_MATERIALS) {
        if (material)
            material->Release();
        return;
    }
    m_pMaterials[m_iCount++] = material;
}

bool TerrainQuadMaterial::InsertMaterial(Material* material)
{
    if (m_iCount >= MAX_MATERIALS)
        return false;
    if (material)
        material->AddRef();
    Append(material);
    return true;
}

void TerrainQuadMaterial::InitMemory()
{
    delete m_pData;
    m_pData = m_iCount >= 2 ? new QuadTree(TREE_FLAGS) : nullptr;
}

bool TerrainQuadMaterial::SetData(Array2D<unsigned char>& grid)
{
    if (m_iCount < 2 || grid.IsEmpty())
        return false;
    for (uint i = 0; i < grid.GetItemsCount(); ++i)
        if (grid.GetItem(static_cast<int>(i)) >= m_iCount)
            return false;
    InitMemory();
    return m_pData->SetData(grid.GetData(), static_cast<int>(grid.GetSizeX()), static_cast<int>(grid.GetSizeY()),
                            static_cast<uint>(m_iCount));
}

int TerrainQuadMaterial::GetMaterialIndex(const Material* material) const
{
    for (int i = 0; i < m_iCount; ++i)
        if (m_pMaterials[i] == material)
            return i;
    return -1;
}

unsigned char TerrainQuadMaterial::GetIndex(float x, float y) const
{
    int x0, y0, x1, y1;
    m_pData->GetRect(x0, y0, x1, y1);
    const float k = m_pTerrain ? m_pTerrain->GetInvBlockSizeM1() : 1.0f / static_cast<float>(TerrainBlock::QUADS);
    // Positions that are no number land on the first cell.
    const float fx = (static_cast<float>(x1 - x0) + 0.5f) * x * k;
    const float fy = (static_cast<float>(y1 - y0) + 0.5f) * y * k;
    const int ix = fx > static_cast<float>(x1) ? x1 : (fx > static_cast<float>(x0) ? RoundToInt(fx) : x0);
    const int iy = fy > static_cast<float>(y1) ? y1 : (fy > static_cast<float>(y0) ? RoundToInt(fy) : y0);
    return m_pData->GetValue(std::clamp(ix, x0, x1), std::clamp(iy, y0, y1));
}

Material* TerrainQuadMaterial::GetMaterial(float x, float y) const
{
    if (m_iCount == 0)
        return nullptr;
    if (m_iCount == 1 || !m_pData)
        return m_pMaterials[0];
    const unsigned char index = GetIndex(x, y);
    return index < m_iCount ? m_pMaterials[index] : nullptr;
}

uint TerrainQuadMaterial::GetPhysMaterial(float x, float y) const
{
    const Material* material = GetMaterial(x, y);
    return material ? material->GetSurfParms() : 0;
}

bool TerrainQuadMaterial::Load(IFFInput& input, int hunkSize)
{
    if (hunkSize < 13)
        return false;
    // The block coordinates are read already.
    QuadMaterialReader reader(input, hunkSize - 8);
    int count = 0;
    reader.Int(count);
    Release();
    if (count < 0 || count > MAX_MATERIALS) {
        LogSeamF(0, "TerrainQuadMaterial::Load : Bad material count (%i)", count);
        return false;
    }
    char name[QUADMAT_NAME_SIZE];
    if (count == 1) {
        if (!reader.Name(name)) {
            LogSeamF(0, "TerrainQuadMaterial::Load : Material names cut short");
            return false;
        }
        Append(FindQuadMaterial(name));
        return true;
    }
    for (int i = 0; i < count; ++i) {
        if (!reader.Name(name)) {
            Release();
            LogSeamF(0, "TerrainQuadMaterial::Load : Material names cut short");
            return false;
        }
        Material* material = FindQuadMaterial(name);
        if (!material) {
            material = FindQuadMaterial(TerrainMaterial::DEFAULT_MATERIAL);
            LogSeamF(0, "TerrainQuadMaterial::Load : Cannot find defined material (%s)", name);
        }
        if (!material) {
            Release();
            LogSeamF(0, "TerrainQuadMaterial::Load : Cannot find neither defined material (%s) or default (%s) !",
                     name, TerrainMaterial::DEFAULT_MATERIAL);
            return false;
        }
        Append(material);
    }
    if (reader.Left() < 8)
        return true;
    HunkID id;
    const int length = input.BeginHunk(id);
    if (length < 0)
        return true;
    bool loaded = true;
    if (id == HunkID("QTRE")) {
        void* bytes = nullptr;
        int size = 0;
        input.LoadHunk(&bytes, &size);
        const char* why = "map without materials";
        const int last = static_cast<int>(m_pTerrain ? m_pTerrain->GetBlockSize() - 1 : TerrainBlock::QUADS) - 1;
        InitMemory();
        loaded = m_pData && m_pData->Load(static_cast<const uint8_t*>(bytes), size, static_cast<uint>(m_iCount),
                                          last, last, &why);
        IFFInput::UnloadHunk(bytes);
        if (!loaded) {
            Release();
            LogSeamF(0, "TerrainQuadMaterial::Load : Bad material map (%s)", why);
        }
    }
    input.EndHunk(true);
    return loaded;
}

void TerrainQuadMaterial::Save(IFFOutput& output) const
{
    if (m_iCount == 0 || !m_pTerrain || !m_pBlock)
        return;
    uint bx = 0;
    uint by = 0;
    m_pTerrain->BlockLinearToXY(m_pTerrain->GetBlockIndex(m_pBlock), bx, by);
    output.BeginHunk("BMAT");
    output.WriteInt32(static_cast<int>(bx));
    output.WriteInt32(static_cast<int>(by));
    output.WriteInt32(m_iCount);
    for (int i = 0; i < m_iCount; ++i)
        output.WriteString(m_pMaterials[i] ? m_pMaterials[i]->GetName() : nullptr);
    if (m_pData)
        m_pData->Save(output);
    output.EndHunk();
}

} // namespace qlr
