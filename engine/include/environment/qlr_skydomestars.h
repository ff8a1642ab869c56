// The night sky's stars, drawn as point sprites by the sky material. Real
// stars come from the catalogue "stars.data", placed for an observer at a
// place on the Earth and a date by the astrometry, recomputed 50 a frame
// into two position buffers used in turn; random stars are a generated set
// of directions that turns with the sun. The settings are the sky
// material's star variables.
#pragma once
#include "common/qlr_memory.h"
#include "environment/qlr_astroplace.h"
#include "environment/qlr_astrotime.h"
#include "math/qlr_vector.h"

namespace qlr {

class Pipeline;
class SkyDomeRenderer;
class VertexBuffer;
struct SkyCatalogStar;

// The block the sky material reads with every star item: values 0 to 64
// (height translation, sky fog, the rotation's three rows, star time and
// noise, reserved, blink) and the real-stars byte.
struct StarShaderParams {
    static constexpr uint kCount = 65;
    StarShaderParams();
    float values[kCount];
    uchar realStars = 0;
};

// Where and when the real stars are seen.
struct StarsObserver {
    static constexpr double DEFAULT_TT_MINUS_UT1 = 69.0;

    int batchCursor = -1; // next star to place; -1 places all at once
    uint previousVisible = 0;
    AstroCatalogEntry star = {};
    AstroSurfacePlace place = {50.083, 14.416, 0.0, 10.0, 1010.0};
    double startDate = 0.0; // Julian date, UTC
    double elapsed = 0.0;   // seconds since the start date
    double currentDate = 0.0;
    double previousDate = 0.0;
    // The local time zone's lead on UTC (minutes), as the clock was set.
    float timeOffset = 0.0f;
    // TT - UT1 in seconds, handed to the astrometry.
    double ttMinusUt1 = DEFAULT_TT_MINUS_UT1;
};

class QLR_API SkyDomeStars {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint MIN_STARS = 1000;
    static constexpr uint MAX_STARS = 100000;
    static constexpr uint BATCH = 50;
    static constexpr uint POINT_SPRITE_USAGE = 0x48;

    // The settings the buffers were made with.
    struct Settings {
        float sizeRatio = 0.0f;
        float opacityExponent = 0.0f;
        int count = 0;
        int seed = 0;
        float gamma = 0.0f;
        float glowGamma = 1.0f;
        float glowScale = 1.0f;
        bool real = false;
    };

    explicit SkyDomeStars(SkyDomeRenderer* renderer);
    ~SkyDomeStars();
    SkyDomeStars(const SkyDomeStars&) = delete;
    SkyDomeStars& operator=(const SkyDomeStars&) = delete;

    // Releases the buffers and builds the field for the current settings.
    void Rebuild();
    // Reads the material's settings; true when the buffers must be built
    // again (a change of appearance alone refills the real stars' sizes
    // and colours).
    bool CheckSettings();
    void CreateRealStars();
    void FillStaticBuffer(VertexBuffer* buffer);
    void CreateRandomStars();
    // Advances the observer's clock by dt milliseconds and places the next
    // batch (all visible stars after a jump of a minute or more); true when
    // the buffer now holds a complete set.
    bool UpdatePositions(VertexBuffer* buffer, float dt);
    // The renderer's step: the star time and, for real stars, a batch of
    // positions, the buffers swapping after a complete set.
    void Advance(float dt);
    void PrepareRender(Pipeline* pipeline);
    void AddMesh(int key, Pipeline* pipeline, uint count, uint passFlag);
    // The star pass and, when any star glows, the glow pass.
    void Render(Pipeline* pipeline, int starKey, int glowKey);
    void Release();

    // The clock from a date and time (the second truncated) and the time
    // zone's offset; nothing before the first real-star build.
    void SetObserverTime(int year, int month, int day, int hour, int minute, float second, int offset);
    void SetObserverPosition(float latitude, float longitude);

    // Size (1 to 102) and alpha of a magnitude, with A = ln 100 / ln ratio.
    static void MagnitudeRule(float magnitude, float a, float opacityExponent, float& size, float& alpha);
    static float MagnitudeLimit(float ratio);
    // A colour component through the colour gamma.
    static uint GammaComponent(uint c, float gamma);
    // The unit direction (x east, y north, z up) of a zenith distance and
    // azimuth from north through east, degrees.
    static Vector3 HorizonDirection(double zenithDistance, double azimuth);
    // Places one catalogue star for the observer at its current date; false
    // when the astrometry cannot (a date outside its ephemeris).
    static bool PlaceStar(StarsObserver& observer, const SkyCatalogStar& star, Vector3& direction);

    bool IsReal() const { return m_iMode == 1; }
    uint GetStarCount() const { return m_iStarCount; }
    uint GetVisibleCount() const { return m_iVisible; }
    uint GetGlowCount() const { return m_iGlow; }
    uint GetShownIndex() const { return m_iShown; }
    uint GetWrittenIndex() const { return m_iWritten; }
    float GetStarTime() const { return m_fStarTime; }
    VertexBuffer* GetStaticBuffer() const { return m_pStatic; }
    VertexBuffer* GetPositionBuffer(uint i) const { return i < 2 ? m_pPositions[i] : nullptr; }
    const StarShaderParams& GetShaderParams() const { return m_Params; }
    const Settings& GetSettings() const { return m_Settings; }
    StarsObserver* GetObserver() const { return m_pObserver; }

private:
    // The glow count's start: 0 (no glow pass) or -1 (still looked for).
    uint GlowStart() const;

    VertexBuffer* m_pPositions[2] = {nullptr, nullptr};
    VertexBuffer* m_pStatic = nullptr;
    uint m_iResetCount = 0xFFFFFFFFu;
    uint m_iShown = 0;
    uint m_iWritten = 1;
    uint m_iStarCount = 0;
    uint m_iVisible = 0;
    uint m_iGlow = 0;
    SkyDomeRenderer* m_pRenderer;
    float m_fStarTime = 0.0f;
    StarShaderParams m_Params;
    uint m_iMode = 0;
    Settings m_Settings;
    StarsObserver* m_pObserver = nullptr;
    // A date the astrometry refused was reported; cleared by the next
    // placed star.
    bool m_bDateRefused = false;
};

} // namespace qlr
