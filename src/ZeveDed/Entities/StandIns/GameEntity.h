// The root of the game's native entities, as far as the game is built: its
// construction from an entity source (placement, name, identifier), the
// definition keys its family reads, and the default bodies of the virtual
// operations that the scripts reach as natives. Subclasses override them.
#pragma once

#include <cstdint>
#include <string>

#include "math/qlr_vector.h"
#include "world/qlr_entity.h"
#include "world/qlr_entitydef.h"

namespace game {

class GameEntity : public qlr::Entity {
public:
    static constexpr qlr::uint DEACTIVATED = qlr::TFL_USER2; // 0x4000

    // Built over the storage the class object was given: placement from the
    // source's "coords" and angles, its name, and its identifier when the
    // source has one and s_takeSourceID is on.
    GameEntity(const qlr::Class* cls, const qlr::EntitySource* source);
    ~GameEntity() override;

    // The definition keys the family's constructors read.
    static void RecordDefinitionKeys(const qlr::EntityDef* def);
    static inline qlr::uint s_coordsKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_angleKey = qlr::EntityDef::NONE;
    static inline qlr::uint s_angle2Key = qlr::EntityDef::NONE;
    static inline qlr::uint s_angle3Key = qlr::EntityDef::NONE;
    static inline bool s_takeSourceID = true;

    // Runs once, as the class object deletes the entity, before it is
    // prepared for deletion.
    virtual void OnDelete() {}
    // Sets (true) or clears the visible flag.
    virtual void Show(bool show);

    // Natives with a body of their own.
    qlr::Vector3 GetPosition() { return IGetTranslation(); }
    qlr::Vector3 GetOrientation() { return GetAngles(); }
    void EnableShow();
    void DisableShow();
    // The entity's own name (the source's), else the script member.
    const char* GetName() const override;

    // Defaults of the operations bound as natives.
    virtual float GetAbsHealth() { return 0.0f; }
    virtual float GetHealth() { return 1.0f; }
    virtual float GetFuel() { return 1.0f; }
    virtual int Damage(float, GameEntity*) { return 0; }
    virtual void Heal(float) {}
    virtual void SetUsableByEnemy(bool) {}
    virtual void StartActivation(GameEntity*) {}
    virtual void CancelActivation() {}
    virtual void SetActivationTime(float) {}
    virtual void ForcePlayer(qlr::Instance*) {}
    virtual void SetInvincibility(bool) {}
    virtual void EnableUse() {}
    virtual void DisableUse() {}
    virtual void SetPlayer(qlr::Instance*) {}
    virtual bool IsUseEnabled() { return false; }
    virtual bool IsUsableByEnemy() { return false; }
    virtual bool GetInvincibility() { return false; }
    virtual qlr::Instance* GetPlayer() { return nullptr; }
    virtual float GetActivationProgress() { return 0.0f; }
    virtual GameEntity* GetActivator() { return nullptr; }
    virtual GameEntity* GetCargoTransfer() { return nullptr; }
    virtual bool IsCargo() { return false; }
    virtual bool IsComplexlyDisabled() { return IsFlagSet(DEACTIVATED); }
    virtual qlr::Vector3 GetStrategyPos() { return qlr::Vector3(0.0f, 0.0f, 0.0f); }

    // Whether the entity takes part in the world's activation (true), and
    // whether a server keeps it when the world is activated again (units
    // do, buildings do not).
    virtual bool WantsActivation() { return true; }
    virtual bool KeepsOnServer() { return false; }

    // A strategic-map marker's side of the session's lists: the entity it
    // shows (null for every other entity), its state word (bit 0x1000: the
    // shown entity keeps its AI out of the session's list) and its state
    // step, of which the stand-in keeps the last value given.
    GameEntity* GetShownEntity() const { return m_shownEntity; }
    std::uint32_t GetMarkerState() const { return m_markerState; }
    virtual void MarkerStateStep(int value) { m_markerStepValue = value; }
    GameEntity* m_shownEntity = nullptr;
    std::uint32_t m_markerState = 0;
    int m_markerStepValue = -1;

    // The lights' switch as the sky darkens or brightens.
    virtual void SwitchLights(bool dark)
    {
        m_lightsDark = dark;
        ++m_lightSwitches;
    }
    bool m_lightsDark = false;
    unsigned m_lightSwitches = 0;

    // The deactivated flag.
    void Activate() { ClearFlags(DEACTIVATED); }
    void Deactivate() { SetFlags(DEACTIVATED); }
    bool IsDeactivated() const { return IsFlagSet(DEACTIVATED); }

protected:
    // The key's index in the definition, or NONE (also without one).
    static qlr::uint KeyOf(const qlr::EntityDef* def, const char* name);
    // The value of a key, through the family's recorded index when that
    // index names the same key in the source's definition (definitions of
    // other classes may order their keys otherwise), else by name.
    static const qlr::Vector3& ReadVector(const qlr::EntitySource* source, qlr::uint key, const char* name,
                                          const qlr::Vector3& def);
    static float ReadFloat(const qlr::EntitySource* source, qlr::uint key, const char* name, float def);

private:
    std::string m_name;
};

} // namespace game
