// One lightning of a storm, owned by the sky dome renderer: it waits until
// its begin time, fades in to its peak and out to its end, may send its
// thunder (which can come after the end), and is removed by the first
// advance after its removal time. The kinds are the flash (light only),
// the bolt (a drawn quad and a directional light) and the glow (a drawn
// rhombus). The sky material reads the kind, the slot index, the draw
// block's first five floats and the two table entries of the slot.
#pragma once
#include "environment/qlr_skylightningdesc.h"

namespace qlr {

class Pipeline;
class SkyDomeRenderer;

class QLR_API SkyLightning {
public:
    QLR_MEMORY_OPERATORS
    static constexpr uint MAX_LIGHTNINGS = 40;
    static constexpr uint QUAD_FLOATS = 32; // four corners and four coordinates, 4-float vectors

    // What the sky material reads: five floats (the second to fourth the
    // item's sky fog), a colour and a quad for each slot.
    struct DrawBlock {
        float values[5] = {};
        FColor colors[MAX_LIGHTNINGS] = {};
        float quads[MAX_LIGHTNINGS][QUAD_FLOATS] = {};
    };

    SkyLightning(const SkyLightning&) = delete;
    SkyLightning& operator=(const SkyLightning&) = delete;
    virtual ~SkyLightning() = default;

    virtual void UpdateSlot(int) {}
    virtual void UpdateFade() = 0;
    // Sends the thunder to the renderer's sky event handler, if it has one.
    virtual void Thunder();
    // A lightning whose times, place, colour or intensity are no numbers
    // is refused.
    virtual bool IsValid() const;
    virtual void Render(Pipeline*, int) {}
    virtual uint GetVertexCount() const { return 0; }

    // The fade's curve, 3x^2 - 2x^3.
    static float SmoothStep(float x) { return 3.0f * x * x - 2.0f * x * x * x; }

    // One step of dt milliseconds; answers false when the lightning is past
    // its removal time (the caller destroys it).
    bool Advance(float dt, int slot);

    int GetKind() const { return m_iKind; }
    int GetSlot() const { return m_iSlot; }
    float GetAge() const { return m_fAge; }
    float GetFade() const { return m_fFade; }
    float GetCurrentIntensity() const { return m_fCurrentIntensity; }
    const FColor& GetColor() const { return m_Color; }
    float GetZenith() const { return m_fZenith; }
    float GetAzimuth() const { return m_fAzimuth; }
    float GetThunderTime() const { return m_fThunderTime; }
    float GetBeginTime() const { return m_fBeginTime; }
    float GetPeakTime() const { return m_fPeakTime; }
    float GetEndTime() const { return m_fEndTime; }
    float GetRemovalTime() const { return m_fRemovalTime; }
    bool IsThunderPending() const { return (m_iFlags & SkyLightningDesc::THUNDER) != 0; }
    const DrawBlock& GetDrawBlock() const { return m_Draw; }

protected:
    SkyLightning(const SkyLightningDesc& desc, SkyDomeRenderer* renderer);
    // The smoothstep fade of the light at the current age, and the current
    // intensity it gives.
    void ComputeFade();

    uint m_iFlags = 0;
    float m_fThunderTime = 0.0f;
    float m_fBeginTime = 0.0f;
    float m_fPeakTime = 0.0f;
    float m_fEndTime = 0.0f;
    float m_fRemovalTime = 0.0f;
    float m_fAge = 0.0f;
    float m_fDistance = 0.0f;
    float m_fSize = 0.0f;
    float m_fZenith = 0.0f;
    float m_fAzimuth = 0.0f;
    int m_iKind = 0;
    SkyDomeRenderer* m_pRenderer = nullptr;
    int m_iSlot = -1;
    DrawBlock m_Draw;
    FColor m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fIntensity = 0.0f;
    float m_fCurrentIntensity = 0.0f;
    float m_fFade = 0.0f;
};

} // namespace qlr
