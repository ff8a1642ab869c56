// The terrain's whole load: its description (the entity's keys, or the
// older XML file beside the terrain), its size and scales, its layer
// materials, its data file, its render tiles and grass, and its link into
// the world's visibility structure.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "resources/qlr_resourcemanager.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainkeys.h"
#include "terrain/qlr_terrainmaterial.h"

namespace qlr {

namespace {

const char* LoadText(CStr text) { return text.cstr() ? text.cstr() : ""; }
const char* LoadText(const String& text) { return text.cstr() ? text.cstr() : ""; }

// The path names a console's data when a lower-cased copy of its first 256
// characters holds "console".
bool IsConsolePath(const char* path)
{
    char lowered[257];
    size_t i = 0;
    for (; i < 256 && path[i]; ++i)
        lowered[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    lowered[i] = 0;
    return std::strstr(lowered, "console") != nullptr;
}

} // namespace

bool Terrain::HasEntityCorrectDesc(const TerrainKeys* source)
{
    if (!source)
        return false;
    TerrainDescription description;
    description.ReadKeys(*source);
    return description.IsValid();
}

bool Terrain::Reload(CInputStream*)
{
    return false;
}

bool Terrain::LoadTextures()
{
    // A process without a resource manager draws nothing and has no
    // textures to give.
    if (!g_pResources)
        return true;
    // The background loader waits while the tiles' textures are asked for.
    g_pResources->DisableLoad();
    if (!m_pMaterials->InitGlobalTexture()) {
        g_pResources->EnableLoad();
        LogSeamF(4, "Terrain %s FATAL - cannot load global textures", m_szDescName);
        return false;
    }
    const bool detail = m_pMaterials->InitDetailPasses(-1);
    g_pResources->EnableLoad();
    if (!detail) {
        LogSeamF(4, "Terrain %s FATAL - cannot load detail material pass data", m_szDescName);
        return false;
    }
    return true;
}

bool Terrain::Load(const TerrainKeys* source, CStr path, CStr name)
{
    if (!source)
        return false;
    m_bReady = false;
    TerrainDescription description;
    bool coordsGiven = false;
    bool nameGiven = false;
    description.ReadKeys(*source, &coordsGiven, &nameGiven);
    const String givenName = description.name;
    const Vector3 givenCoords = description.coords;

    const char* folder = LoadText(path);
    m_bConsoleData = IsConsolePath(folder);
    if (std::strlen(folder) >= sizeof(m_szPath)) {
        LogSeamF(4, "Terrain %.64s: folder \"%.64s...\" too long, refused", LoadText(name), folder);
        return false;
    }
    SetPath(path);
    const char* terrainName = nameGiven ? LoadText(givenName) : LoadText(name);
    // The name becomes part of every file name of the terrain.
    if (!TerrainDescription::IsSafeName(terrainName)) {
        LogSeamF(4, "Terrain: name \"%.64s\" refused (it must be relative, without \"..\", under %u characters)",
                 terrainName, TerrainDescription::MAX_NAME - 1);
        return false;
    }
    SetName(terrainName);

    m_bOldDesc = false;
    if (!description.IsValid()) {
        LogSeamF(0, "Terrain FATAL : description of %s was not correctly loaded, using old one...",
                 LoadText(source->GetName()));
        char file[256];
        if (GetTerrainFileName(file, ".xml", -1, -1) && description.ReadOldDescription(file, m_iBlockSize) &&
            description.IsValid()) {
            m_bOldDesc = true;
        } else {
            LogSeamF(0, "Terrain FATAL : no description was correctly loaded...");
            return false;
        }
    }

    std::snprintf(m_szDescName, sizeof(m_szDescName), "%s", nameGiven ? LoadText(givenName) : LoadText(description.name));
    // Without a name of its own the messages name the terrain.
    if (!m_szDescName[0])
        std::snprintf(m_szDescName, sizeof(m_szDescName), "%s", terrainName);
    if (description.name.Length()) {
        if (!TerrainDescription::IsSafeName(LoadText(description.name))) {
            LogSeamF(4, "Terrain: name \"%.64s\" refused (it must be relative, without \"..\", under %u characters)",
                     LoadText(description.name), TerrainDescription::MAX_NAME - 1);
            return false;
        }
        SetName(LoadText(description.name));
    }

    m_fUnitScale = description.unitScale;
    m_fInvUnitScale = static_cast<float>(1.0 / static_cast<double>(description.unitScale));
    m_fHeightScale = description.heightScale;
    m_fInvHeightScale = static_cast<float>(1.0 / static_cast<double>(description.heightScale));
    m_Translation = coordsGiven ? givenCoords : description.coords;
    m_Translation.z -= static_cast<float>(SAMPLE_ZERO);

    // Sizes are checked before anything is made for them.
    if (!SetSize(static_cast<uint>(description.width), static_cast<uint>(description.height),
                 static_cast<uint>(description.blocksPerTile))) {
        LogSeamF(4, "Terrain %s FATAL - size %d x %d with %d blocks per tile cannot be built", m_szDescName,
                 description.width, description.height, description.blocksPerTile);
        ReleaseData();
        return false;
    }
    if (!m_pMaterials || !m_pMaterials->Load(&description)) {
        LogSeamF(4, "Terrain %s FATAL - cannot load layers", m_szDescName);
        ReleaseData();
        return false;
    }
    void* grass = nullptr;
    uint grassSize = 0;
    if (!LoadTerrainData(&grass, &grassSize)) {
        LogSeamF(4, "Terrain %s FATAL - cannot load terrain data", m_szDescName);
        ReleaseData();
        return false;
    }
    if (!m_pHeights) {
        // A file without heights makes no terrain.
        LogSeamF(4, "Terrain %s FATAL - cannot load terrain data", m_szDescName);
        MemoryManager::Free(grass);
        ReleaseData();
        return false;
    }

    if (!LoadTextures()) {
        MemoryManager::Free(grass);
        ReleaseData();
        return false;
    }

    InitRenderTile();
    CreateGrassManager();
    if (m_pGrassManager) {
        if (grass)
            m_pGrassManager->LoadClusterInfo(grass, grassSize);
        else
            LogSeamF(0, "GrassManager -> grass was not compiled, compiling will work realtime, use the grass "
                        "compiler to compile offline");
    }
    MemoryManager::Free(grass);
    LinkToBSP();
    m_bReady = true;
    return true;
}

} // namespace qlr
