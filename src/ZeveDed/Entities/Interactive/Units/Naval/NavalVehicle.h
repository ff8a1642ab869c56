// The base of every ship (the carrier and the barque): the engine level
// that its engine and sail sounds follow, with the ambient loop that runs
// while the ship exists; the hull sounds' shaders that the carrier fills;
// the ships' control scheme.
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/Interactive/Units/Vehicle.h"
#include "ZeveDed/Entities/Records/NavalRecordHost.h"

namespace qlr {
class XSoundShader;
}

namespace game {

class NavalVehicle : public Vehicle, public NavalRecordHost {
public:
    // The control scheme of ships.
    static constexpr int ShipControlScheme = 4;

    NavalVehicle(const qlr::Class* cls, const qlr::EntitySource* source);
    ~NavalVehicle() override;

    // What entities attached to a ship ask before they follow it.
    virtual bool CanCarryFollowers() { return true; }
    virtual int GetControlScheme() { return ShipControlScheme; }
    // The vehicle's behaviour, then the controls switch to the ship's
    // control scheme.
    void OnControlTaken() override;

    // Placed at the action-world point of its record's strategic position
    // (at the ship's sea height) before the activation; a record that
    // holds no strategic position leaves the ship where it is.
    void Activate() override;
    // The deactivation, then a ship whose record holds its strategic
    // position waits at the origin. One whose record holds none keeps its
    // place: nothing else would know where it was.
    void Deactivate() override;

    using Vehicle::Serialize;
    // The vehicle's block, then the engine level.
    void Serialize(qlr::SerializeOutputAdapter& out) override;

    // Each frame: the ambient loop starts once; above level 0 the one-shot
    // "start" plays when the engine loop starts, and the engine and sail
    // loops take the level as volume; at level 0 or less "stop" plays once
    // as the engine loop ends, and the sail loop ends. Nothing without the
    // unit's sound set.
    virtual void UpdateEngineSounds();
    void SetEngineLevel(float level) override { m_engineLevel = level; }
    float GetEngineLevel() const { return m_engineLevel; }
    bool AreEnginesRunning() const { return m_enginesRunning; }
    // The three loops (0 while one is not running).
    qlr::uint GetAmbientSound() const { return m_ambientSound; }
    qlr::uint GetEngineSound() const { return m_engineSound; }
    qlr::uint GetSailSound() const { return m_sailSound; }
    // Ends the three loops.
    void StopShipSounds();

    // The ship's two sail angles (degrees), which its record keeps while
    // the ship is away.
    void GetSailAngles(float& a, float& b) const override
    {
        a = m_sailA;
        b = m_sailB;
    }
    void SetSailAngles(float a, float b) override
    {
        m_sailA = a;
        m_sailB = b;
    }
    // A ship without repair zones: every zone is whole.
    float GetRepairZoneHealth(int) const override { return 1.0f; }
    // The Speed of the naval row of the ship's style; 0 without one.
    float GetTemplateSpeed() const override;

    // The hull sounds' shaders (the carrier loads them; null: none).
    qlr::XSoundShader* m_collisionShader = nullptr;
    qlr::XSoundShader* m_groundedShader = nullptr;
    qlr::XSoundShader* m_scrapingShader = nullptr;

    // The AI movement controller the unit's AI set-up made (null: none).
    const void* m_movementController = nullptr;

    void OnDelete() override;

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;
    // The record's strategic position is known (it is placed on the map).
    bool HasStrategicPosition() const;

    // The unit's sound set is there, and the shader of its entry of that
    // name (null without).
    virtual bool HasSoundSet() const { return GetStyleSoundSet() != nullptr; }
    virtual const char* SoundSetShader(const char* name) const;

    float m_engineLevel = 0.0f;
    qlr::uint m_ambientSound = 0;
    qlr::uint m_engineSound = 0;
    qlr::uint m_sailSound = 0;
    // The engines run (from "start" to "stop"): kept apart from the loop's
    // handle, so that a set whose loop cannot play still plays each of
    // the two once per change.
    bool m_enginesRunning = false;
    float m_sailA = 180.0f;
    float m_sailB = 0.0f;
    // Read with the record, taken when it proved sound.
    float m_readEngineLevel = 0.0f;
};

} // namespace game
