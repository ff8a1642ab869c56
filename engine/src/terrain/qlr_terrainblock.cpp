#include "terrain/qlr_terrainblock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainblockmetrics.h"
#include "terrain/qlr_terrainquadmaterial.h"
#include "terrain/qlr_terrainworld.h"

namespace qlr {

TerrainBlock::TerrainBlock(Terrain* terrain, int blockX, int blockY, const Vector3& translation)
{
    Init(terrain, blockX, blockY, translation);
}

TerrainBlock::TerrainBlock(const TerrainBlock& other)
{
    *this = other;
}

TerrainBlock& TerrainBlock::operator=(const TerrainBlock& other)
{
    if (this == &other)
        return *this;
    ReleaseHolesMemory();
    uint* mask = m_pHoleMask;
    Set<TerrainLight*> lights(other.m_SLights);
    // Every plain field at once, then the owned parts made the copy's own.
    m_iVisFrame = other.m_iVisFrame;
    m_iTestingFrame = other.m_iTestingFrame;
    m_iVisIndex = other.m_iVisIndex;
    m_iTraceCount = other.m_iTraceCount;
    m_iDLightFrame = other.m_iDLightFrame;
    m_iDLightMask = other.m_iDLightMask;
    m_iWindEmitters = other.m_iWindEmitters;
    std::memcpy(m_LOD, other.m_LOD, sizeof(m_LOD));
    m_Centre = other.m_Centre;
    m_iBlockX = other.m_iBlockX;
    m_iBlockY = other.m_iBlockY;
    m_iPosX = other.m_iPosX;
    m_iPosY = other.m_iPosY;
    m_iTileNumber = other.m_iTileNumber;
    m_fLODBias = other.m_fLODBias;
    m_pTerrain = other.m_pTerrain;
    m_pHeights = other.m_pHeights;
    m_VSTileAlpha = other.m_VSTileAlpha;
    m_VSGrassLayer = other.m_VSGrassLayer;
    m_VSTileCoord = other.m_VSTileCoord;
    m_BBox = other.m_BBox;
    m_TerrBBox = other.m_TerrBBox;
    m_fMaxHeightStep = other.m_fMaxHeightStep;
    m_bMaxLOD = other.m_bMaxLOD;
    m_bDisabled = other.m_bDisabled;
    m_bHolesEnabled = other.m_bHolesEnabled;
    m_iHolePosition = other.m_iHolePosition;
    std::memcpy(m_Layers, other.m_Layers, sizeof(m_Layers));
    m_iLayers = other.m_iLayers;
    m_pQuadMaterial = other.m_pQuadMaterial;
    m_SLights = lights;
    m_pHoleMask = mask;
    if (other.m_pHoleMask && AllocHolesMemory())
        std::memcpy(m_pHoleMask, other.m_pHoleMask, HOLE_WORDS * 4);
    return *this;
}

TerrainBlock::~TerrainBlock()
{
    ReleaseHolesMemory();
}

void TerrainBlock::Init(Terrain* terrain, int blockX, int blockY, const Vector3&)
{
    Place(terrain, blockX, blockY);
    ComputeError();
}

void TerrainBlock::Place(Terrain* terrain, int blockX, int blockY)
{
    m_bDisabled = m_bHolesEnabled = m_bMaxLOD = false;
    ReleaseHolesMemory();
    m_iHolePosition = 0;
    m_iVisFrame = 0;
    m_iVisIndex = 0xFFFFFFFFu;
    m_iTraceCount = m_iDLightFrame = m_iDLightMask = m_iWindEmitters = 0;
    m_fLODBias = 0.0f;
    m_VSTileAlpha = m_VSGrassLayer = Vector4(0.0f, 0.0f, 0.0f, 0.0f);

    m_iBlockX = blockX;
    m_iBlockY = blockY;
    m_iPosX = blockX * static_cast<int>(QUADS);
    m_iPosY = blockY * static_cast<int>(QUADS);
    m_pTerrain = terrain;

    const uint perTile = terrain->GetBlocksPerTile() ? terrain->GetBlocksPerTile() : 1;
    const uint tileQuads = QUADS * perTile;
    const uint tilesX = terrain->GetTilesX();
    m_iTileNumber = static_cast<uint>(m_iPosY) / tileQuads * tilesX + static_cast<uint>(m_iPosX) / tileQuads;

    const uint16_t* heights = terrain->GetHeightMap();
    m_pHeights = heights ? heights + static_cast<size_t>(m_iPosY) * terrain->GetWidth() + m_iPosX : nullptr;
    m_pQuadMaterial = terrain->GetBlockQuadMaterial(blockX, blockY);

    const uint tx = tilesX ? m_iTileNumber % tilesX : 0;
    const uint ty = tilesX ? m_iTileNumber / tilesX : 0;
    m_VSTileCoord = Vector4(static_cast<float>(tx * tileQuads), static_cast<float>(ty * tileQuads),
                            static_cast<float>(m_iPosX), static_cast<float>(m_iPosY));
}

float TerrainBlock::Height(int x, int y) const
{
    return static_cast<float>(m_pHeights[static_cast<size_t>(y) * m_pTerrain->GetWidth() + x]);
}

void TerrainBlock::ComputeBoundingBox()
{
    if (!m_pHeights)
        return;
    // Raw heights are whole numbers: their extremes and steps are taken in
    // 16-bit integers, which floats hold exactly, in plain passes over each
    // row that the compiler turns into vector code.
    const size_t stride = m_pTerrain->GetWidth();
    uint16_t lo = m_pHeights[0];
    uint16_t hi = lo;
    uint16_t steps = 0;
    const uint16_t* above = nullptr;
    const auto distance = [](uint16_t a, uint16_t b) { return static_cast<uint16_t>(a > b ? a - b : b - a); };
    for (uint y = 0; y < VERTICES; ++y) {
        const uint16_t* row = m_pHeights + y * stride;
        for (uint x = 0; x < VERTICES; ++x) {
            lo = std::min(lo, row[x]);
            hi = std::max(hi, row[x]);
        }
        for (uint x = 1; x < VERTICES; ++x)
            steps = std::max(steps, distance(row[x], row[x - 1]));
        if (above)
            for (uint x = 0; x < VERTICES; ++x)
                steps = std::max(steps, distance(row[x], above[x]));
        above = row;
    }
    SetBounds(lo, hi, steps);
    UpdateWaterLODBias();
}

void TerrainBlock::SetBounds(uint16_t lo, uint16_t hi, uint16_t steps)
{
    const float step = static_cast<float>(steps);
    const float s = m_pTerrain->GetUnitScale();
    const float hs = m_pTerrain->GetHeightScale();
    const Vector3& t = m_pTerrain->GetTranslation();
    const float px = static_cast<float>(m_iPosX);
    const float py = static_cast<float>(m_iPosY);
    const float low = static_cast<float>(lo);
    const float high = static_cast<float>(hi);
    m_BBox = AAB(px * s + t.x, py * s + t.y, low * hs + t.z, (px + QUADS) * s + t.x, (py + QUADS) * s + t.y,
                 high * hs + t.z);
    m_TerrBBox = AAB(px, py, low, px + QUADS, py + QUADS, high);
    m_fMaxHeightStep = step;
}

// Each level k (cells of 2^k quads) compares every cell's centre height
// with the integer average of its four corners: a bump counts as it is, a
// dip 1.6 times. The level's error is the mean over its cells, and the
// errors add up from the finest level on, so that a coarser level is never
// judged better than a finer one.
void TerrainBlock::ComputeError()
{
    if (!m_pHeights)
        return;
    const int half = static_cast<int>(QUADS / 2);
    const size_t stride = m_pTerrain->GetWidth();
    int64_t bumpSums[LOD_LEVELS] = {};
    int64_t dipSums[LOD_LEVELS] = {};
    for (uint k = 1; k < LOD_LEVELS; ++k) {
        const int cell = 1 << k;
        const int cells = static_cast<int>(QUADS) / cell;
        // Bumps and dips are summed apart in integers.
        int64_t& bumps = bumpSums[k];
        int64_t& dips = dipSums[k];
        for (int cy = 0; cy < cells; ++cy)
            for (int cx = 0; cx < cells; ++cx) {
                const uint16_t* bottom = m_pHeights + static_cast<size_t>(cy * cell) * stride + cx * cell;
                const uint16_t* top = bottom + static_cast<size_t>(cell) * stride;
                const int average = (bottom[0] + bottom[cell] + top[0] + top[cell]) >> 2;
                const int d = bottom[static_cast<size_t>(cell / 2) * stride + cell / 2] - average;
                if (d > 0)
                    bumps += d;
                else
                    dips -= d;
            }
    }
    SetErrors(m_pHeights[static_cast<size_t>(half) * stride + half], bumpSums, dipSums);
}

template <class Sum> void TerrainBlock::SetErrors(uint16_t centre, const Sum* bumps, const Sum* dips)
{
    const float s = m_pTerrain->GetUnitScale();
    const float hs = m_pTerrain->GetHeightScale();
    const int half = static_cast<int>(QUADS / 2);
    // The centre leaves the translation out in x and y.
    m_Centre = Vector3(static_cast<float>(m_iPosX + half) * s, static_cast<float>(m_iPosY + half) * s,
                       static_cast<float>(centre) * hs + m_pTerrain->GetTranslation().z);
    float total = 0.0f;
    for (uint k = 1; k < LOD_LEVELS; ++k) {
        const int cells = static_cast<int>(QUADS) >> k;
        // The dips weigh 1.6.
        const double sum = static_cast<double>(bumps[k]) + 1.6 * static_cast<double>(dips[k]);
        total += static_cast<float>(sum / static_cast<double>(cells * cells));
        m_LOD[k] = LODRecord{m_Centre.x, m_Centre.y, m_Centre.z + hs * total, total};
    }
}

void TerrainBlock::SetMetrics(const TerrainBlockMetrics& metrics)
{
    SetErrors(metrics.centre, metrics.bumps, metrics.dips);
    SetBounds(metrics.low, metrics.high, metrics.step);
}

void TerrainBlock::UpdateWaterLODBias()
{
    const TerrainWorld* world = m_pTerrain ? m_pTerrain->GetWorld() : nullptr;
    float level = 0.0f;
    if (world && world->GetTerrainWaterLevel(level) && level >= m_BBox.min.z && level <= m_BBox.max.z)
        m_fLODBias = 0.005f;
}

// --- layers

uint TerrainBlock::AddLayer(uint layer)
{
    if (m_iLayers < MAX_LAYERS)
        m_Layers[m_iLayers++] = layer;
    return m_iLayers;
}

int TerrainBlock::FindLayerIndex(uint layer) const
{
    for (uint i = 0; i < m_iLayers; ++i)
        if (m_Layers[i] == layer)
            return static_cast<int>(i);
    return -1;
}

uint TerrainBlock::GetAlphaTexCount() const
{
    return m_iLayers < 2 ? 0 : (m_iLayers - 2) / 4 + 1;
}

void TerrainBlock::GetAlphaTexCountAndChannel(uint layer, uint& texture, uint& channel)
{
    if (layer == 0) {
        texture = channel = 0;
        return;
    }
    texture = (layer - 1) / 4 + 1;
    channel = (layer - 1) % 4;
}

// The tile's alpha texture keeps a border of 3 texels, and every block
// after the first of a row or column starts one texel further on; the
// block constant maps the block's quads (0 ... 32) onto it, the grass
// constant the whole tile (0 ... 1).
void TerrainBlock::SetVSTileAlpha(uint size)
{
    if (size < 2 || !m_pTerrain)
        return;
    const uint perTile = m_pTerrain->GetBlocksPerTile() ? m_pTerrain->GetBlocksPerTile() : 1;
    const uint b = static_cast<uint>(m_iBlockX) % perTile;
    const uint r = static_cast<uint>(m_iBlockY) % perTile;
    const float q = static_cast<float>(static_cast<int>(size) - 7) / static_cast<float>(perTile);
    const float h = 1.0f / static_cast<float>(size);
    const float x0 = std::trunc(static_cast<float>(b) * q);
    const float x1 = std::trunc(static_cast<float>(b + 1) * q);
    const float y0 = std::trunc(static_cast<float>(r) * q);
    const float y1 = std::trunc(static_cast<float>(r + 1) * q);
    const float bx = b > 0 ? 1.0f : 0.0f;
    const float ry = r > 0 ? 1.0f : 0.0f;
    const float wx = x1 - x0 - bx;
    const float wy = y1 - y0 - ry;
    m_VSTileAlpha =
        Vector4(h * wx / 32.0f, h * wy / 32.0f, h * (x0 + bx + 3.0f) + h / 2.0f, h * (y0 + ry + 3.0f) + h / 2.0f);
    const float sx = h * wx * static_cast<float>(perTile);
    const float sy = h * wy * static_cast<float>(perTile);
    m_VSGrassLayer = Vector4(sx, sy, m_VSTileAlpha.z - static_cast<float>(b) / static_cast<float>(perTile) * sx,
                             m_VSTileAlpha.w - static_cast<float>(r) / static_cast<float>(perTile) * sy);
}

// --- lights

void TerrainBlock::AddSLight(TerrainLight* light)
{
    if (light && GetLitVertices(light))
        m_SLights.Insert(light);
}

void TerrainBlock::RemoveSLight(TerrainLight* light)
{
    m_SLights.Remove(light);
}

bool TerrainBlock::MarkDynamicLight(TerrainLight*, uint mask, uint frame)
{
    if (m_bDisabled)
        return false;
    if (frame == m_iDLightFrame) {
        m_iDLightMask |= mask;
    } else {
        m_iDLightFrame = frame;
        m_iDLightMask = mask;
    }
    return true;
}

namespace {

float SquaredDistanceToBox(const Vector3& p, const AAB& box)
{
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float v = p[k] < box.min[k] ? box.min[k] - p[k] : (p[k] > box.max[k] ? p[k] - box.max[k] : 0.0f);
        d += v * v;
    }
    return d;
}

} // namespace

uint TerrainBlock::GetLitVertices(const TerrainLight* light, DynBitField32_1Bit* bits) const
{
    if (!light || !m_pHeights)
        return 0;
    TerrainLightShape shape;
    light->GetTerrainLightShape(shape);
    const float r = shape.radius;
    if (!(r >= 0.0f) || SquaredDistanceToBox(shape.position, m_BBox) > r * r)
        return 0;
    const Terrain& terrain = *m_pTerrain;
    float fx0, fy0, fx1, fy1;
    terrain.WorldToTerrCoord(shape.position.x - r, shape.position.y - r, fx0, fy0);
    terrain.WorldToTerrCoord(shape.position.x + r, shape.position.y + r, fx1, fy1);
    const auto limit = [](float v, int lo, int hi) {
        if (!(v > static_cast<float>(lo)))
            return lo;
        return v >= static_cast<float>(hi) ? hi : static_cast<int>(v);
    };
    const int last = static_cast<int>(QUADS);
    if (fx1 < static_cast<float>(m_iPosX) || fy1 < static_cast<float>(m_iPosY) ||
        fx0 > static_cast<float>(m_iPosX + last) || fy0 > static_cast<float>(m_iPosY + last))
        return 0;
    const int x0 = limit(fx0, m_iPosX, m_iPosX + last) - m_iPosX;
    const int y0 = limit(fy0, m_iPosY, m_iPosY + last) - m_iPosY;
    int x1 = limit(fx1, m_iPosX, m_iPosX + last) - m_iPosX;
    int y1 = limit(fy1, m_iPosY, m_iPosY + last) - m_iPosY;
    const float threshold = shape.cone - 0.1f;
    if (bits && !bits->Init(VERTICES * VERTICES))
        bits = nullptr;
    const float s = terrain.GetUnitScale();
    const float hs = terrain.GetHeightScale();
    const Vector3& t = terrain.GetTranslation();
    const bool perQuad = r <= 4.0f * s;
    if (!perQuad) {
        // The last row and column of the window are left out.
        --x1;
        --y1;
    }
    const auto world = [&](int x, int y) {
        return Vector3(static_cast<float>(m_iPosX + x) * s + t.x, static_cast<float>(m_iPosY + y) * s + t.y,
                       Height(x, y) * hs + t.z);
    };
    uint lit = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const Vector3 p = world(x, y);
            bool reached;
            if (perQuad) {
                const int xn = x < last ? x + 1 : x;
                const int yn = y < last ? y + 1 : y;
                AAB quad(p.x, p.y, p.z, p.x, p.y, p.z);
                for (const Vector3& c : {world(xn, y), world(x, yn), world(xn, yn)})
                    quad = AAB(std::fmin(quad.min.x, c.x), std::fmin(quad.min.y, c.y), std::fmin(quad.min.z, c.z),
                               std::fmax(quad.max.x, c.x), std::fmax(quad.max.y, c.y), std::fmax(quad.max.z, c.z));
                reached = SquaredDistanceToBox(shape.position, quad) <= r * r;
            } else {
                const Vector3 d = p - shape.position;
                reached = d.x * d.x + d.y * d.y + d.z * d.z <= r * r;
            }
            if (reached && shape.spot) {
                Vector3 d = p - shape.position;
                const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                if (length > 0.0f)
                    reached =
                        (d.x * shape.direction.x + d.y * shape.direction.y + d.z * shape.direction.z) / length >=
                        threshold;
            }
            if (!reached)
                continue;
            if (!bits)
                return 1;
            bits->Set(static_cast<uint>(y) * VERTICES + static_cast<uint>(x));
            ++lit;
        }
    return lit;
}

// --- quad materials

uint TerrainBlock::GetQuadPhysMaterial(int x, int y) const
{
    return m_pQuadMaterial ? m_pQuadMaterial->GetPhysMaterial(static_cast<float>(x - m_iPosX),
                                                           static_cast<float>(y - m_iPosY))
                          : 0;
}

// --- holes

bool TerrainBlock::AllocHolesMemory()
{
    if (!m_pHoleMask) {
        m_pHoleMask = static_cast<uint*>(MemoryManager::Alloc(HOLE_WORDS * 4));
        if (!m_pHoleMask)
            return false;
        std::memset(m_pHoleMask, 0, HOLE_WORDS * 4);
        m_iHoleWords = HOLE_WORDS;
    }
    return true;
}

void TerrainBlock::ReleaseHolesMemory()
{
    MemoryManager::Free(m_pHoleMask);
    m_pHoleMask = nullptr;
    m_iHoleWords = 0;
}

void TerrainBlock::EnableHoles()
{
    if (!AllocHolesMemory())
        return;
    ClearHoleCache();
    m_bHolesEnabled = true;
    m_iHolePosition = 0;
}

void TerrainBlock::DisableHoles()
{
    ReleaseHolesMemory();
    ReleaseHoleCache();
    m_bHolesEnabled = false;
    m_iHolePosition = 0;
}

void TerrainBlock::SetHoles(const uint* mask)
{
    if (!mask || !AllocHolesMemory())
        return;
    std::memcpy(m_pHoleMask, mask, HOLE_WORDS * 4);
    TestHolesPosition();
    GetStripHoleCache();
}

void TerrainBlock::SetHole(int x, int y)
{
    if (!m_pHoleMask || x < 0 || y < 0 || x >= static_cast<int>(QUADS) || y >= static_cast<int>(QUADS))
        return;
    m_pHoleMask[y] |= 1u << x;
    m_iHolePosition |= HolePositionOf(x, y);
    GetStripHoleCache();
}

void TerrainBlock::SetHoleOffline(int x, int y)
{
    if (m_pHoleMask && x >= 0 && y >= 0 && x < static_cast<int>(QUADS) && y < static_cast<int>(QUADS))
        m_pHoleMask[y] |= 1u << x;
}

void TerrainBlock::ResetHole(int x, int y)
{
    if (!m_pHoleMask || x < 0 || y < 0 || x >= static_cast<int>(QUADS) || y >= static_cast<int>(QUADS))
        return;
    m_pHoleMask[y] &= ~(1u << x);
    GetStripHoleCache();
}

bool TerrainBlock::IsHole(int x, int y) const
{
    if (!m_pHoleMask || x < 0 || y < 0 || x >= static_cast<int>(QUADS) || y >= static_cast<int>(QUADS))
        return false;
    return (m_pHoleMask[y] >> x) & 1u;
}

bool TerrainBlock::AreHoles() const
{
    if (!m_pHoleMask)
        return false;
    for (uint i = 0; i < HOLE_WORDS; ++i)
        if (m_pHoleMask[i])
            return true;
    return false;
}

uint TerrainBlock::HolePositionOf(int x, int y) const
{
    const int last = static_cast<int>(QUADS) - 1;
    uint flags = 0;
    if (x == 0)
        flags |= HOLE_LEFT;
    if (x == last)
        flags |= HOLE_RIGHT;
    if (y == 0)
        flags |= HOLE_BOTTOM;
    if (y == last)
        flags |= HOLE_TOP;
    if (x > 0 && x < last && y > 0 && y < last)
        flags |= HOLE_INTERIOR;
    if (x == 0 && y == 0)
        flags |= HOLE_CORNER_00;
    if (x == 0 && y == last)
        flags |= HOLE_CORNER_0_31;
    if (x == last && y == 0)
        flags |= HOLE_CORNER_31_0;
    if (x == last && y == last)
        flags |= HOLE_CORNER_31_31;
    return flags;
}

void TerrainBlock::TestHolesPosition()
{
    m_iHolePosition = 0;
    if (!m_pHoleMask)
        return;
    for (int y = 0; y < static_cast<int>(QUADS); ++y)
        for (int x = 0; x < static_cast<int>(QUADS); ++x)
            if ((m_pHoleMask[y] >> x) & 1u)
                m_iHolePosition |= HolePositionOf(x, y);
}

} // namespace qlr
