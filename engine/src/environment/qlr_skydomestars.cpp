#include "environment/qlr_skydomestars.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/qlr_logseam.h"
#include "environment/qlr_skycatalog.h"
#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skymaterialvalues.h"
#include "files/qlr_datetime.h"
#include "math/qlr_matrixfromangles.h"
#include "math/qlr_random.h"
#include "math/qlr_roundtoint.h"
#include "plat_gfx9.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_pipeline.h"

namespace qlr {

namespace {

constexpr float kPi = 3.1415927410125732f;
constexpr float kInv102 = 0.009803921915590763f;

// The material's star settings with the sky material's defaults.
struct StarVars {
    float sizeRatio, opacityExponent, gamma, glowGamma, glowScale, glowLum, size, noiseBlink, blinkSpeed;
    int count, seed;
    bool real;

    explicit StarVars(const Material* m)
        : sizeRatio(SkyMaterialScalar(m, SKY_STAR_SIZE_MAG, 2.512f)),
          opacityExponent(SkyMaterialScalar(m, SKY_STAR_SIZE_OPA, 0.5f)),
          gamma(SkyMaterialScalar(m, SKY_STARS_GAMMA, 1.0f)),
          glowGamma(SkyMaterialScalar(m, SKY_STARS_GLOW_GAMMA, 1.0f)),
          glowScale(SkyMaterialScalar(m, SKY_STARS_GLOW_SCALE, 1.0f)),
          glowLum(SkyMaterialScalar(m, SKY_STARS_GLOW_LUM, 1.0f)), size(SkyMaterialScalar(m, SKY_STAR_SIZE, 4.0f)),
          noiseBlink(SkyMaterialScalar(m, SKY_STAR_NOISE_BLINK, 0.0f)),
          blinkSpeed(SkyMaterialScalar(m, SKY_STAR_BLINK_SPEED, 0.01f)),
          count(SkyMaterialInteger(m, SKY_STAR_COUNT, 10000)), seed(SkyMaterialInteger(m, SKY_STAR_SEED, 1000)),
          real(SkyMaterialBoolean(m, SKY_STAR_REAL, false))
    {
    }
};

// The glow count of a field being written: the first star whose glow is
// large against its point (brightest first).
struct GlowSearch {
    uint count;
    float k, gamma, scale, starSize;

    void Note(uint index, float size, float alpha)
    {
        if (count != 0xFFFFFFFFu)
            return;
        const float v = (size > 1.0f ? size : alpha) / 102.0f;
        if (v * starSize > std::pow(v, gamma) * k * scale * starSize)
            count = index;
    }
};

uint ColorWord(uint blue, uint green, uint red, float alpha, float gamma)
{
    const uint a = static_cast<uint>(alpha * 255.0f) & 0xFFu;
    return SkyDomeStars::GammaComponent(blue, gamma) | SkyDomeStars::GammaComponent(green, gamma) << 8 |
           SkyDomeStars::GammaComponent(red, gamma) << 16 | a << 24;
}

// The random field's own generator, on the seed.
struct SeededRandom {
    uint state;
    int Next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFFu);
    }
};

} // namespace

StarShaderParams::StarShaderParams()
{
    std::memset(values, 0, sizeof values);
    values[5] = values[10] = values[15] = 1.0f;
}

SkyDomeStars::SkyDomeStars(SkyDomeRenderer* renderer) : m_pRenderer(renderer) {}

SkyDomeStars::~SkyDomeStars()
{
    Release();
}

void SkyDomeStars::Release()
{
    delete m_pObserver;
    m_pObserver = nullptr;
    SafeReleaseDeviceResource(m_pStatic);
    SafeReleaseDeviceResource(m_pPositions[0]);
    SafeReleaseDeviceResource(m_pPositions[1]);
    m_iResetCount = 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------
// Rules

float SkyDomeStars::MagnitudeLimit(float ratio)
{
    return std::log(100.0f) / std::log(ratio);
}

void SkyDomeStars::MagnitudeRule(float magnitude, float a, float opacityExponent, float& size, float& alpha)
{
    size = 1.0f;
    alpha = 1.0f;
    if (a > magnitude) {
        size = (1.0f - magnitude / a) * 101.0f + 1.0f;
        return;
    }
    float t = std::pow(magnitude - a + 1.0f, opacityExponent) - 1.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    alpha = 1.0f - t;
}

uint SkyDomeStars::GammaComponent(uint c, float gamma)
{
    const float v = std::pow(float(c), gamma);
    return !(v > 0.0f) ? 0u : (v > 255.0f ? 255u : uint(v));
}

Vector3 SkyDomeStars::HorizonDirection(double zenithDistance, double azimuth)
{
    const float e = float(90.0 - zenithDistance) * kPi / 180.0f;
    const float b = float(90.0 - azimuth) * kPi / 180.0f;
    return Vector3(std::cos(b) * std::cos(e), std::sin(b) * std::cos(e), std::sin(e));
}

bool SkyDomeStars::PlaceStar(StarsObserver& observer, const SkyCatalogStar& star, Vector3& direction)
{
    const double date = observer.currentDate;
    if (!std::isfinite(date) || !std::isfinite(observer.ttMinusUt1))
        return false;
    AstroCatalogEntry& entry = observer.star;
    entry.ra = star.ra;
    entry.dec = star.dec;
    entry.properMotionRa = star.properMotionRa;
    entry.properMotionDec = star.properMotionDec;
    entry.parallax = star.parallax;
    entry.radialVelocity = 0.0;
    double ra = 0.0, dec = 0.0;
    const double deltaT = observer.ttMinusUt1;
    if (AstroTopocentricStar(date + deltaT / 86400.0, deltaT, entry, observer.place, 1, ra, dec) != 0)
        return false;
    double zd = 0.0, az = 0.0, raOut = 0.0, decOut = 0.0;
    AstroEquatorialToHorizon(date, deltaT, 0.0, 0.0, observer.place, ra, dec, zd, az, raOut, decOut);
    if (!std::isfinite(zd) || !std::isfinite(az))
        return false;
    direction = HorizonDirection(zd, az);
    return true;
}

// ---------------------------------------------------------------------------
// Building

uint SkyDomeStars::GlowStart() const
{
    const StarVars vars(m_pRenderer ? m_pRenderer->GetMaterial() : nullptr);
    return vars.glowScale == 1.0f || vars.glowLum < 0.005f ? 0u : 0xFFFFFFFFu;
}

bool SkyDomeStars::CheckSettings()
{
    const StarVars vars(m_pRenderer ? m_pRenderer->GetMaterial() : nullptr);
    Settings& s = m_Settings;
    const bool appearance = vars.gamma != s.gamma || vars.opacityExponent != s.opacityExponent ||
                            vars.glowGamma != s.glowGamma || vars.glowScale != s.glowScale ||
                            vars.sizeRatio != s.sizeRatio;
    bool structure = vars.count != s.count || vars.real != s.real;
    if (m_iMode == 0 && (appearance || vars.seed != s.seed))
        structure = true;
    if (!appearance && !structure)
        return false;
    s.sizeRatio = vars.sizeRatio;
    s.opacityExponent = vars.opacityExponent;
    s.count = vars.count;
    s.seed = vars.seed;
    s.gamma = vars.gamma;
    s.glowGamma = vars.glowGamma;
    s.glowScale = vars.glowScale;
    s.real = vars.real;
    if (structure)
        return true;
    if (m_iMode == 1)
        FillStaticBuffer(m_pStatic);
    return false;
}

void SkyDomeStars::Rebuild()
{
    SafeReleaseDeviceResource(m_pStatic);
    SafeReleaseDeviceResource(m_pPositions[0]);
    SafeReleaseDeviceResource(m_pPositions[1]);
    m_iResetCount = 0xFFFFFFFFu;
    m_fStarTime = 0.0f;
    CheckSettings();
    const int requested = m_Settings.count;
    m_iStarCount = requested < int(MIN_STARS) ? MIN_STARS : (requested > int(MAX_STARS) ? MAX_STARS : uint(requested));
    m_iVisible = 0;
    m_iGlow = 0;
    m_iShown = 0;
    m_iWritten = 1;
    m_iMode = 0;
    if (m_Settings.real) {
        if (const uint loaded = SkyCatalog::Get().Load(m_iStarCount)) {
            m_iStarCount = loaded;
            CreateRealStars();
            m_iMode = 1;
        }
    }
    if (m_iMode == 0)
        CreateRandomStars();
}

void SkyDomeStars::CreateRealStars()
{
    if (!m_pObserver) {
        m_pObserver = new StarsObserver();
        SDateTime utc, local;
        utc.SetCurrentUTC();
        local.SetCurrent();
        const auto julian = [](const SDateTime& t) {
            return AstroJulianDate(int16_t(t.year), int16_t(t.month), int16_t(t.day),
                                   t.hour + t.minute / 60.0 + (t.second + t.millisecond / 1000.0) / 3600.0);
        };
        const double now = julian(utc);
        m_pObserver->startDate = m_pObserver->currentDate = m_pObserver->previousDate = now;
        m_pObserver->elapsed = 0.0;
        m_pObserver->timeOffset = float(60 * RoundToInt(float((julian(local) - now) * 24.0)));
        m_pObserver->previousVisible = 0;
    }
    m_pObserver->batchCursor = -1;
    if (g_pRender) {
        m_pPositions[0] = g_pRender->CreateVertexBuffer(POINT_SPRITE_USAGE, m_iStarCount, 12, CStr("SkyDomeDynStars1"));
        m_pPositions[1] = g_pRender->CreateVertexBuffer(POINT_SPRITE_USAGE, m_iStarCount, 12, CStr("SkyDomeDynStars2"));
        m_pStatic = g_pRender->CreateVertexBuffer(POINT_SPRITE_USAGE, m_iStarCount, 12, CStr("SkyDomeStatStars"));
    }
    if (m_pStatic)
        m_iResetCount = m_pStatic->GetID();
    FillStaticBuffer(m_pStatic);
    UpdatePositions(m_pPositions[0], 0.0f);
}

void SkyDomeStars::FillStaticBuffer(VertexBuffer* buffer)
{
    auto* out = buffer ? static_cast<uchar*>(buffer->Lock(0, 0, 0)) : nullptr;
    if (!out)
        return;
    const StarVars vars(m_pRenderer ? m_pRenderer->GetMaterial() : nullptr);
    GlowSearch glow{GlowStart(), 0.4f, m_Settings.glowGamma, m_Settings.glowScale, vars.size};
    const float a = MagnitudeLimit(m_Settings.sizeRatio);
    const SkyCatalog& catalog = SkyCatalog::Get();
    const uint n = std::min(m_iStarCount, std::min(catalog.Count(), buffer->GetNumVerts()));
    uint written = 0;
    for (uint i = 0; i < n; ++i) {
        const SkyCatalogStar& star = catalog[i];
        const float magnitude = star.magnitude > 0.0f ? star.magnitude : 0.0f;
        float size, alpha;
        MagnitudeRule(magnitude, a, m_Settings.opacityExponent, size, alpha);
        uchar* vertex = out + size_t(i) * 12;
        const float factor = size * kInv102;
        std::memcpy(vertex, &factor, 4);
        glow.Note(i, size, alpha);
        const float phase = float(NextRandom()) / 32767.0f;
        std::memcpy(vertex + 4, &phase, 4);
        const uint color = ColorWord(star.blue, star.green, star.red, alpha, m_Settings.gamma);
        std::memcpy(vertex + 8, &color, 4);
        if (alpha < 0.01f)
            break;
        ++written;
    }
    m_iVisible = written;
    m_iGlow = glow.count == 0xFFFFFFFFu ? m_iVisible : glow.count;
    buffer->Unlock();
}

void SkyDomeStars::CreateRandomStars()
{
    if (g_pRender)
        m_pStatic = g_pRender->CreateVertexBuffer(POINT_SPRITE_USAGE, m_iStarCount, 20, CStr("SkyDomeStars"));
    if (!m_pStatic)
        return;
    m_iResetCount = m_pStatic->GetID();
    auto* out = static_cast<uchar*>(m_pStatic->Lock(0, 0, 0));
    if (!out)
        return;
    const StarVars vars(m_pRenderer ? m_pRenderer->GetMaterial() : nullptr);
    GlowSearch glow{GlowStart(), 0.5f, m_Settings.glowGamma, m_Settings.glowScale, vars.size};
    SeededRandom random{uint(m_Settings.seed)};
    std::vector<float> magnitudes(m_iStarCount);
    for (float& m : magnitudes) {
        const float u = float(random.Next()) / 32767.0f;
        m = (1.0f - std::pow(u, 8.0f)) * 8.0f;
    }
    std::sort(magnitudes.begin(), magnitudes.end());
    const float a = MagnitudeLimit(m_Settings.sizeRatio);
    for (uint i = 0; i < m_iStarCount; ++i) {
        float size, alpha;
        MagnitudeRule(magnitudes[i], a, m_Settings.opacityExponent, size, alpha);
        const uint blue = 200u + uint(random.Next()) * 55u / 32768u;
        const uint green = 200u + uint(random.Next()) * 20u / 32768u;
        const uint red = 200u + uint(random.Next()) * 55u / 32768u;
        float c[3];
        for (float& v : c)
            v = (float(random.Next()) / 32767.0f - 0.5f) * 2.0f;
        Vector3 direction(c[2], c[1], c[0]);
        const float length2 = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
        if (length2 > 0.0f) {
            const float k = 1.0f / std::sqrt(length2);
            direction = Vector3(direction.x * k, direction.y * k, direction.z * k);
        }
        uchar* vertex = out + size_t(i) * 20;
        std::memcpy(vertex, &direction.x, 4);
        std::memcpy(vertex + 4, &direction.y, 4);
        std::memcpy(vertex + 8, &direction.z, 4);
        const float sizePhase = float(RoundToInt(size)) + float(NextRandom()) / 32767.0f;
        std::memcpy(vertex + 12, &sizePhase, 4);
        const uint color = ColorWord(blue, green, red, alpha, m_Settings.gamma);
        std::memcpy(vertex + 16, &color, 4);
        glow.Note(i, size, alpha);
    }
    m_iVisible = m_iStarCount;
    m_iGlow = glow.count == 0xFFFFFFFFu ? m_iStarCount : glow.count;
    m_pStatic->Unlock();
}

// ---------------------------------------------------------------------------
// Positions

bool SkyDomeStars::UpdatePositions(VertexBuffer* buffer, float dt)
{
    StarsObserver* o = m_pObserver;
    if (!o)
        return false;
    if (!std::isfinite(dt))
        dt = 0.0f;
    o->previousDate = o->currentDate;
    const double step = double(dt) * 0.001;
    o->elapsed += step;
    o->currentDate = o->startDate + o->elapsed / 86400.0;

    const uint n = std::min(m_iVisible, SkyCatalog::Get().Count());
    if (o->batchCursor != -1 && n <= o->previousVisible && int(n) <= o->batchCursor)
        o->batchCursor = 0;
    o->previousVisible = n;
    uint first, end;
    const int cursorBefore = o->batchCursor;
    // A jump of a minute or more, told by the step itself (the difference
    // of two dates near 2.4 million days would lose a minute's last bits).
    if (!(std::fabs(step) < 60.0) || o->batchCursor == -1) {
        first = 0;
        end = n;
        o->batchCursor = 0;
    } else {
        first = uint(o->batchCursor);
        end = std::min(first + BATCH, n);
        o->batchCursor = int(end);
    }
    if (end > first && buffer && end <= buffer->GetNumVerts()) {
        auto* out = static_cast<float*>(buffer->Lock(first, end - first, 0));
        if (out) {
            const SkyCatalog& catalog = SkyCatalog::Get();
            for (uint i = first; i < end; ++i) {
                Vector3 d;
                if (!PlaceStar(*o, catalog[i], d)) {
                    // A date the astrometry does not serve keeps the field
                    // as it was.
                    buffer->Unlock();
                    if (!m_bDateRefused)
                        LogSeamF(3, "SkyDomeStars: the observer date %.5f lies outside the ephemeris, the stars stay",
                                 o->currentDate);
                    m_bDateRefused = true;
                    o->batchCursor = cursorBefore;
                    return false;
                }
                m_bDateRefused = false;
                float* v = out + size_t(i - first) * 3;
                v[0] = d.x;
                v[1] = d.y;
                v[2] = d.z;
            }
            buffer->Unlock();
        }
    }
    return end == n;
}

void SkyDomeStars::Advance(float dt)
{
    m_fStarTime += dt;
    if (m_iMode != 1)
        return;
    if (UpdatePositions(m_pPositions[m_iWritten], dt)) {
        m_iShown = m_iWritten;
        m_iWritten = (m_iWritten - 1) & 1;
    }
}

void SkyDomeStars::SetObserverTime(int year, int month, int day, int hour, int minute, float second, int offset)
{
    if (!m_pObserver)
        return;
    const double whole = std::isfinite(second) ? std::trunc(double(second)) : 0.0;
    const double date = AstroJulianDate(int16_t(year), int16_t(month), int16_t(day),
                                        hour + minute / 60.0 + whole / 3600.0);
    m_pObserver->startDate = m_pObserver->currentDate = m_pObserver->previousDate = date;
    m_pObserver->elapsed = 0.0;
    m_pObserver->timeOffset = float(offset);
}

void SkyDomeStars::SetObserverPosition(float latitude, float longitude)
{
    if (!m_pObserver)
        return;
    m_pObserver->place.latitude = latitude;
    m_pObserver->place.longitude = longitude;
}

// ---------------------------------------------------------------------------
// Drawing

void SkyDomeStars::PrepareRender(Pipeline* pipeline)
{
    bool rebuild = false;
    if (pipeline && pipeline->GetWorld() && pipeline->GetWorld()->IsEditMode())
        rebuild = CheckSettings();
    if (rebuild || (m_pStatic && m_pStatic->GetID() != m_iResetCount))
        Rebuild();
    m_Params.realStars = m_iMode == 1 ? 1 : 0;
    float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    if (m_iMode != 1 && m_pRenderer && m_pRenderer->GetPlanetSun()) {
        const SkyDomePlanetParams& sun = m_pRenderer->GetPlanetSun()->GetParams();
        Matrix34 rotation;
        MatrixFromAngles(rotation, 0.0f, sun.zenith * 180.0f / kPi, sun.azimuth * 180.0f / kPi, 1.0f);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                rows[i][j] = rotation.m[j][i];
    }
    float* v = m_Params.values;
    const SkyDomeParameters* sky = m_pRenderer ? &m_pRenderer->GetParams() : nullptr;
    v[0] = sky ? sky->values[SkyDomeParameters::HeightTranslation] : 0.0f;
    const Vector3 fog = m_pRenderer ? m_pRenderer->GetSkyFogLerpParams() : Vector3(0.0f, 0.0f, 0.0f);
    v[1] = fog.x;
    v[2] = fog.y;
    v[3] = fog.z;
    v[4] = 0.0f;
    std::memcpy(v + 5, rows, sizeof rows);
    const StarVars vars(m_pRenderer ? m_pRenderer->GetMaterial() : nullptr);
    v[17] = m_fStarTime;
    v[18] = vars.noiseBlink;
    v[19] = v[20] = 0.0f;
    v[61] = m_fStarTime * vars.blinkSpeed;
    v[62] = sky ? sky->values[SkyDomeParameters::StarsOpacity] : 0.0f;
    v[63] = v[64] = 0.0f;
}

void SkyDomeStars::AddMesh(int key, Pipeline* pipeline, uint count, uint passFlag)
{
    Material* material = m_pRenderer ? m_pRenderer->GetMaterial() : nullptr;
    MeshItem* mesh = pipeline ? pipeline->BeginMesh(plat::gfx9::PT_POINTLIST, key, material, 0, 0, nullptr) : nullptr;
    if (!mesh)
        return;
    mesh->meshFlags |= passFlag;
    mesh->userData = &m_Params;
    mesh->vertexCount = int(count);
    mesh->primitiveCount = int(count);
    mesh->baseVertex = 0;
    mesh->startIndex = 0;
    if (m_iMode == 1) {
        mesh->vertexBuffer = m_pPositions[m_iShown];
        mesh->vertexStride = 12;
        mesh->vertexBuffer2 = m_pStatic;
        mesh->vertexStride2 = 12;
    } else {
        mesh->vertexBuffer = m_pStatic;
        mesh->vertexStride = 20;
    }
    pipeline->InsertToAmbientSet(mesh);
}

void SkyDomeStars::Render(Pipeline* pipeline, int starKey, int glowKey)
{
    if (m_iVisible == 0)
        return;
    PrepareRender(pipeline);
    // A rebuild may have emptied the field.
    if (m_iVisible == 0)
        return;
    AddMesh(starKey, pipeline, m_iVisible, SkyDomeRenderer::SKYMESH_STARS);
    if (m_iGlow != 0)
        AddMesh(glowKey, pipeline, m_iGlow, SkyDomeRenderer::SKYMESH_STARGLOW);
}

} // namespace qlr
