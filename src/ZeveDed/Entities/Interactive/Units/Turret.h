// A turret: a defence unit that turns a mounted weapon item towards its
// targets, by its AI or under a player's control. The weapon's current yaw
// and pitch are the unit's view heading and pitch; the AI's wanted ones are
// aimYaw and aimPitch. Its entity file gives it an island defence type and
// level, from which the campaign may choose its style and skill.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/Interactive/Units/DefenseUnit.h"

struct CCameraTemplate;
struct CMountPointTemplate;

namespace game {

class Weapon;

class Turret : public DefenseUnit {
public:
    // defenseFlags.
    static constexpr std::uint8_t AIObstacle = 0x1;
    static constexpr std::uint8_t SavedFlag = 0x2;
    // The level that leaves the style to the entity file.
    static constexpr int LevelNoCampaign = 16;
    // The ranges of the entity file's island defence keys.
    static constexpr int MaxDefenseType = 4;
    static constexpr int MaxDefenseLevel = 4;
    // Trait bit that keeps the campaign out of the style.
    static constexpr std::uint32_t NoCampaignStyle = 0x2000;
    static constexpr float ObstacleSize = 120.0f;
    static constexpr float FarAim = 32000.0f;

    // The AI records the set-up makes: the helper (the turret's), and the
    // threat record and target filter (the AI object's).
    struct AIHelper {
        Turret* turret = nullptr;
    };

    Turret(const qlr::Class* cls, const qlr::EntitySource* source);
    ~Turret() override;

    // ---- the class's operations
    void Serialize(qlr::SerializeOutputAdapter& out) override;
    // A saved turret keeps the style it was saved with: the campaign is not
    // asked again while its record is read.
    void Serialize(qlr::SerializeInputAdapter& in) override;
    void EOnVisible(qlr::Entity* other, int extra) override;
    void EOnFrame(qlr::Entity* other, int extra) override;
    void EOnTick(qlr::Entity* other, int extra) override;
    void InitFromSource(const qlr::EntitySource* source) override;
    GameEntity* GetTopEntity() override { return this; }
    void SetSolid(bool solid) override { InteractiveEntity::SetSolid(solid); }
    void SetPlayer(qlr::Instance* player) override;
    void EnableComplex() override;
    void DisableComplex() override;
    int SetEntityStyle(int id) override;
    bool PrepareAI(bool clientMode) override;
    // Its aim error: its data's over-aim, the difficulty and its skill.
    float GetAimReactionTime() const override { return m_aimError; }
    void DestroyAI() override;
    void AutoPilot(bool on) override;
    void ApplyModel(const CComponentTemplate* model, std::uint32_t flags) override;
    void RegisterWithGame() override { InteractiveEntity::RegisterWithGame(); }
    void ChangeOwner(qlr::Instance* player) override;
    Item* Equip(int slot, int templateId, bool quiet) override;
    int GetTemplateListId() override { return 4; }
    void OnAutoPilotChanged(bool on) override;
    qlr::Vector3 GetTargetPosition() override;

    // ---- aiming and firing
    // The AI's wanted yaw and pitch towards the current item's target.
    void SolveTurretAim(float dt);
    void UpdateTurretAim();
    // current moves towards target by the share step / constant of the
    // shorter way round, never past it; a constant of 0 snaps.
    static float ApproachAngle(float current, float target, float step, float constant);
    // The camera: the mount transform at the item camera's offset.
    void GetCameraMatrix(qlr::Matrix43& out);
    void GetTurretCamera(qlr::Matrix43& out);

    // ---- the script natives
    int GetIslandDefenseType() { return m_islandDefenseType; }
    int GetIslandDefenseLevel() { return m_islandDefenseLevel; }
    void SetIslandDefenseType(int type) { m_islandDefenseType = static_cast<std::uint8_t>(type); }
    void SetIslandDefenseLevel(int level) { m_islandDefenseLevel = static_cast<std::uint8_t>(level); }

    float GetAimYaw() const { return m_aimYaw; }
    float GetAimPitch() const { return m_aimPitch; }
    void SetAim(float yaw, float pitch);
    std::uint8_t GetDefenseFlags() const { return m_defenseFlags; }
    bool IsAIObstacle() const { return (m_defenseFlags & AIObstacle) != 0; }
    const void* GetThreatRecord() const { return m_threatRecord; }
    const void* GetTargetFilter() const { return m_targetFilter; }
    const AIHelper* GetAIHelper() const { return m_aiHelper.get(); }
    // The mount-point row of the current item (null: none).
    const CMountPointTemplate* GetMountRow() const;
    // The yaw and pitch the two weapon bones were last given.
    float GetYawBoneAngle() const { return m_boneAngles[0]; }
    float GetPitchBoneAngle() const { return m_boneAngles[1]; }

protected:
    bool ReadClassRecord(qlr::SerializeInputAdapter& in) override;
    void TakeClassRecord() override;

private:
    void ReadDefenseKeys(const qlr::EntitySource* source);
    void TurnBones();
    // Whether the turret's model carries the item at its mount's bone.
    bool CarriesAtBone(const Item& item) const;
    // The current weapon turned with the bones where they cannot carry it.
    void CarryWeapon(Weapon& weapon);
    const CCameraTemplate* GetItemCamera() const;

    const void* m_threatRecord = nullptr;
    const void* m_targetFilter = nullptr;
    std::unique_ptr<AIHelper> m_aiHelper;
    std::uint8_t m_defenseFlags = 0;
    std::uint8_t m_islandDefenseType = 0;
    std::uint8_t m_islandDefenseLevel = 0;
    float m_aimYaw = 0.0f;
    float m_aimPitch = 0.0f;
    float m_aimError = 0.0f;
    float m_boneAngles[2] = {0.0f, 0.0f};
    bool m_readingRecord = false;
    // Read with the record, taken when it proved sound.
    std::uint8_t m_readFlags = 0;
    std::uint8_t m_readType = 0;
    std::uint8_t m_readLevel = 0;
    float m_readYaw = 0.0f;
    float m_readPitch = 0.0f;
};

} // namespace game
