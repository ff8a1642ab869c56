// The base of the wheeled units: one ground-contact record per wheel,
// refreshed from the raycast body after every simulation step; the dust
// each wheel throws up by the surface under it, handed out one wheel a
// frame; standing on lava and the burn effect that shows it; the in-water
// state with its sounds; the engine sound (three loops shaped by curves
// over a smoothed engine level, a surface loop with a cross-fade, "start"
// and "stop"); and the ground vehicle row its subclass drives by.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/SoundCurve.h"
#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/Interactive/Units/WheeledBody.h"

struct CEntityDustTemplate;
struct CGroundVehicleTemplate;

namespace game {

// What one wheel touches.
struct GroundContact {
    static constexpr std::uint32_t TerrainFlag = 0x80000;

    // The wheel's dust row (null: none).
    const CEntityDustTemplate* dust = nullptr;
    // The dust effect now playing, or null.
    qlr::Entity* effect = nullptr;
    // Bits 24..31: the surface index (0 without contact); bits 0..23: the
    // touched material's flags with TerrainFlag for a terrain entity.
    std::uint32_t surface = 0;
    std::int32_t previousSurface = 0;
    qlr::Vector3 contactPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 contactNormal = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Entity* terrainObject = nullptr;
    // The entity the wheel touches (null without contact).
    qlr::Entity* groundEntity = nullptr;
    float wheelHeight = 0.0f;
    // Exactly 1 without ground contact.
    float contactFraction = 0.0f;

    unsigned SurfaceIndex() const { return surface >> 24; }
    void SetSurfaceIndex(unsigned index) { surface = (surface & 0x00FFFFFFu) | (std::uint32_t(index) << 24); }
};

class GroundVehicle : public Vehicle {
public:
    static constexpr std::uint32_t InWater = 0x1;
    static constexpr std::uint32_t OnLava = 0x2;
    static constexpr int SurfaceLiquid = 5;
    static constexpr int SurfaceLava = 16;
    static constexpr int SurfaceSailing = 20;
    static constexpr unsigned DustKinds = 18;
    // The stop flags of a particle effect.
    static constexpr unsigned EffectStopFlags = 0xC000;
    // Seconds the engine is heard after it stops running.
    static constexpr float EngineCoastTime = 5.0f;

    GroundVehicle(const qlr::Class* cls, const qlr::EntitySource* source);
    ~GroundVehicle() override;

    using Vehicle::Serialize;
    // The vehicle's record, then the engine load and stop timer.
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    void EOnPostSimulate(qlr::Entity* other, float slice) override;
    void OnDelete() override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    bool IsInWater() override { return (m_groundFlags & InWater) != 0; }
    bool IsBurning() override { return (m_groundFlags & OnLava) != 0; }
    void StopContactEffects() override;
    const CEffectTemplate* GetBurnEffectRow() const override;

    float GetThrottle() const { return m_engineLoad; }
    virtual void EnterWater(float, float);
    virtual void LeaveWater();
    virtual void StopSounds();
    virtual void UpdateEngineSound();
    virtual void PlaySailEnd();
    virtual void UpdateDust(float strength);
    virtual qlr::Vector3 GetWheelPosition(unsigned index);
    // The debug graph of the engine sound curves.
    virtual void DrawEngineGraph();

    // ---- the ground-contact records
    // One record per dust row of the class, in row order; the cursor at 0.
    void BuildGroundContacts();
    void ClearGroundContacts();
    bool IsWheelInWater(unsigned index);
    void StepDust(bool advance);
    void StopAllDust();
    void SpawnDust(GroundContact& record, bool stopOnly);
    void UpdateBurnEffect();
    void SetGroundFlags(std::uint32_t mask) { m_groundFlags |= mask; }
    void ClearGroundFlags(std::uint32_t mask) { m_groundFlags &= ~mask; }
    std::uint32_t GetGroundFlags() const { return m_groundFlags; }
    std::vector<GroundContact>& GetGroundContacts() { return m_groundContacts; }
    unsigned GetDustCursor() const { return m_dustCursor; }
    void AdvanceDustCursor();
    // The particle of a surface index (-1: none).
    int GetDustParticle(unsigned index) const { return index < DustKinds ? m_dustTable[index] : -1; }

    // ---- the wheeled body (null: none) and the row it drives by
    WheeledBody* GetWheeledBody() const { return m_wheeledBody.get(); }
    void SetWheeledBody(std::unique_ptr<WheeledBody> body) { m_wheeledBody = std::move(body); }
    const CGroundVehicleTemplate* GetGroundVehicleRow() const;

    // ---- the engine sound's state
    void SetEngineLoad(float load) { m_engineLoad = load; }
    float GetEngineLoad() const { return m_engineLoad; }
    float GetEngineLevel() const { return m_engineLevel; }
    float GetEngineStopTimer() const { return m_engineStopTimer; }
    int GetSurfaceSoundKind() const { return m_surfaceSoundKind; }
    qlr::uint GetIdleSound() const { return m_idleSound; }
    qlr::uint GetLowSound() const { return m_lowSound; }
    qlr::uint GetHighSound() const { return m_highSound; }
    qlr::uint GetSurfaceSound() const { return m_surfaceSound; }
    qlr::uint GetFadingSound() const { return m_fadingSound; }
    qlr::Entity* GetBurnEffectEntity() const { return m_burnEffect; }
    // Wheels past the dust rows seen by the contact update (logged once a
    // vehicle).
    unsigned GetWheelsWithoutRecord() const { return m_wheelsWithoutRecord; }

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;
    // Whether the unit has its sound set, and the shader of a sound of the
    // set (null without it).
    virtual bool HasSoundSet() const { return GetStyleSoundSet() != nullptr; }
    virtual const char* SetShader(const char* name) const;
    bool IsWreckNow() const;

    qlr::Entity* m_burnEffect = nullptr;
    float m_engineLevel = 0.0f;
    float m_engineLoad = 0.0f;
    float m_engineStopTimer = 0.0f;
    float m_surfaceFadeVolume = 0.0f;
    SoundCurve m_idleCurve;
    SoundCurve m_lowCurve;
    SoundCurve m_highCurve;
    qlr::uint m_idleSound = 0;
    qlr::uint m_lowSound = 0;
    qlr::uint m_highSound = 0;
    qlr::uint m_surfaceSound = 0;
    qlr::uint m_fadingSound = 0;
    int m_surfaceSoundKind = -1;
    std::uint32_t m_groundFlags = 0;
    std::vector<GroundContact> m_groundContacts;
    unsigned m_dustCursor = 0;
    std::array<int, DustKinds> m_dustTable{};
    std::unique_ptr<WheeledBody> m_wheeledBody;
    unsigned m_wheelsWithoutRecord = 0;
    bool m_dustRowsWarned = false;
    float m_readEngineLoad = 0.0f;
    float m_readEngineStopTimer = 0.0f;
};

} // namespace game
