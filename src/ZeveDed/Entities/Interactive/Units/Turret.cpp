#include "ZeveDed/Entities/Interactive/Units/Turret.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Interactive/Units/DefenseServices.h"
#include "ZeveDed/Entities/Interactive/Units/UnitServices.h"
#include "ZeveDed/Entities/Interactive/UnitCombatSolvers.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/Items/WeaponSettleLog.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Entities/StandIns/MovementBehaviourMaker.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshanimatedinstance.h"
#include "world/qlr_entitysource.h"
#include "world/qlr_worldvisual.h"

namespace game {

namespace {

constexpr float DegreesPerRadian = 57.29577951308232f;

// The view takes the servo's angles, which it answers signed, in its own
// range [0, 360) (the range a save reads back).
void TakeServoAngles(const Weapon& weapon, float& heading, float& pitch)
{
    heading = WrapAngle360(weapon.GetYaw());
    pitch = WrapAngle360(weapon.GetPitch());
}

// atan2(b, a) in degrees taken into [0, 360); 0 for (0, 0).
float AngleOf(float a, float b)
{
    if (a == 0.0f && b == 0.0f)
        return 0.0f;
    return WrapAngle360(std::atan2(b, a) * DegreesPerRadian);
}

// A world point in the entity's frame.
qlr::Vector3 ToLocal(const qlr::Matrix43& frame, const qlr::Vector3& point)
{
    const qlr::Vector3 d = point - frame.m[3];
    return qlr::Vector3(qlr::Vector3::Dot(d, frame.m[0]), qlr::Vector3::Dot(d, frame.m[1]), qlr::Vector3::Dot(d, frame.m[2]));
}

// The entity file's key clamped into 0..high (the level may also be the
// campaign switch), warned once when it had to be.
std::uint8_t ReadDefenseKey(const qlr::EntitySource* source, const char* key, int high, bool allowNoCampaign,
                            const char* name)
{
    const int read = source->GetIntDef(qlr::CStr(key), 0);
    if ((read >= 0 && read <= high) || (allowNoCampaign && read == Turret::LevelNoCampaign))
        return static_cast<std::uint8_t>(read);
    const int value = read < 0 ? 0 : high;
    qlr::LogSeamF(3, "!!! %s: \"%s\" %d out of range, clamped to %d", name, key, read, value);
    return static_cast<std::uint8_t>(value);
}

} // namespace

Turret::Turret(const qlr::Class* cls, const qlr::EntitySource* source) : DefenseUnit(cls, source)
{
    SetEventMask(qlr::EV_INIT);
}

Turret::~Turret() = default;

// ---------------------------------------------------------------------------
// Set-up from the entity file and the campaign

void Turret::InitFromSource(const qlr::EntitySource* source)
{
    ReadDefenseKeys(source);
    DefenseUnit::InitFromSource(source);
}

void Turret::ReadDefenseKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    const char* source_name = GetSourceName().cstr();
    const std::string name = source_name ? source_name : "Turret";
    const bool obstacle = source->GetIntDef(qlr::CStr("AIObstacle"), 0) != 0;
    m_defenseFlags = static_cast<std::uint8_t>(obstacle ? (m_defenseFlags | AIObstacle) : (m_defenseFlags & ~AIObstacle));
    m_islandDefenseType = ReadDefenseKey(source, "IslandDefenseType", MaxDefenseType, false, name.c_str());
    m_islandDefenseLevel = ReadDefenseKey(source, "IslandDefenseLevel", MaxDefenseLevel, true, name.c_str());
}

int Turret::SetEntityStyle(int id)
{
    if (!m_readingRecord && m_islandDefenseLevel != LevelNoCampaign && !(m_traits & NoCampaignStyle)) {
        float skill = -1.0f;
        int style = 0;
        if (DefenseServices::Get().AskIslandDefenseSpawn(m_islandDefenseType, m_islandDefenseLevel, skill, style)) {
            if (skill != -1.0f)
                SetSkill(skill);
            if (style == -1)
                SetFlags(qlr::TFL_USER2);
            else if (style != 0)
                id = style;
        }
    }
    return InteractiveEntity::SetEntityStyle(id);
}

// ---------------------------------------------------------------------------
// Owner

void Turret::SetPlayer(qlr::Instance* player)
{
    if (m_traits & FixedOwner)
        return;
    DefenseServices& services = DefenseServices::Get();
    GameSession* game = GetGame();
    if (!services.IsTransferringOwner() && !IsSaveLoading() && !(game && game->IsLoadingGame()))
        if (qlr::Instance* owner = services.GetCommandCenterOwner())
            player = owner;
    // The interactive entity's own: a turret draws no path on the map.
    InteractiveEntity::SetPlayer(player);
}

void Turret::ChangeOwner(qlr::Instance* player)
{
    if (m_traits & FixedOwner)
        return;
    SetPlayer(player);
}

// ---------------------------------------------------------------------------
// Life cycle

void Turret::EnableComplex()
{
    InteractiveEntity::EnableComplex();
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
}

void Turret::DisableComplex()
{
    InteractiveEntity::DisableComplex();
    ClearFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
}

void Turret::ApplyModel(const CComponentTemplate*, std::uint32_t flags)
{
    if (!(m_traits & Wreck))
        SetEventMask(0x40000C0);
    const EntityStyleInfo* style = GetStyleInfo();
    Unit::ApplyModel(style ? style->model : nullptr, flags);
}

Item* Turret::Equip(int slot, int templateId, bool quiet)
{
    return InteractiveEntity::Equip(slot, templateId, quiet);
}

void Turret::AutoPilot(bool on)
{
    EquipmentRack* rack = GetRack();
    if (!on && rack && !rack->m_current && !rack->GetItems().empty()) {
        rack->SelectByIndex(0);
        if (rack->m_current)
            rack->m_current->ReleaseTrigger(false);
    }
    Unit::AutoPilot(on);
}

void Turret::OnAutoPilotChanged(bool on)
{
    if (m_traits & Wreck)
        return;
    const CCameraTemplate* camera = nullptr;
    if (GetCurrentItem()) {
        camera = GetItemCamera();
    } else if (const EntityStyleInfo* style = GetStyleInfo(); style && style->entity) {
        camera = style->entity->CameraWeaponRef ? style->entity->CameraWeaponRef : style->entity->CameraExteriorRef;
    }
    UnitServices::Get().ShowHUDMessage(camera && camera->HudRef ? camera->Hud : -1);
    Unit::OnAutoPilotChanged(on);
}

qlr::Vector3 Turret::GetTargetPosition()
{
    if (const auto* weapon = dynamic_cast<const Weapon*>(GetUsableCurrentItem()))
        return weapon->GetMuzzlePoint();
    return DefenseUnit::GetTargetPosition();
}

// ---------------------------------------------------------------------------
// Frames

void Turret::EOnVisible(qlr::Entity*, int)
{
    if (EquipmentRack* rack = GetRack())
        rack->m_flags |= EquipmentRack::RefreshPending;
}

void Turret::EOnTick(qlr::Entity*, int)
{
    if (IsAIDriven())
        return;
    if (Item* item = GetCurrentItem()) {
        auto* weapon = dynamic_cast<Weapon*>(item);
        PickTarget(weapon ? weapon->GetWeaponFrame() : item->IGetMatrix(), false);
    }
}

void Turret::EOnFrame(qlr::Entity*, int)
{
    if (IsOnClient())
        OnViewChanged();
    if (!(m_traits & Wreck)) {
        if (IsAIDriven())
            UpdateAIWeapons();
        UpdateTurretAim();
        SimulateItems();
        // The bone effect follows its bone on its own; nothing is
        // restarted while none is set.
    }
    InteractiveSession* session = InteractiveSession::Get();
    if (!IsOnClient() && session && session->HasNetworkHost())
        DefenseServices::Get().UpdateNetObject(this, GetNetObjectId());
    UpdateHUDTarget();
}

float Turret::ApproachAngle(float current, float target, float step, float constant)
{
    if (current == target)
        return current;
    if (constant == 0.0f)
        return target;
    const float c = WrapAngle360(current);
    float g = WrapAngle360(target);
    float difference = g - c;
    if (difference > 180.0f) {
        difference -= 360.0f;
        g -= 360.0f;
    } else if (difference < -180.0f) {
        difference += 360.0f;
        g += 360.0f;
    }
    float moved = c + difference * step / constant;
    if ((difference > 0.0f && moved > g) || (difference < 0.0f && moved < g))
        moved = g;
    return WrapAngle360(moved);
}

const CMountPointTemplate* Turret::GetMountRow() const
{
    const Item* item = GetCurrentItem();
    if (!item)
        return nullptr;
    if (item->GetMountPoint())
        return item->GetMountPoint();
    const EntityTemplateDescriptor* record = GetDescriptor();
    const int slot = GetRack() ? GetRack()->SlotOf(item) : -1;
    if (!record || slot < 0 || std::size_t(slot) >= record->GetSlots().size())
        return nullptr;
    return record->GetSlots()[std::size_t(slot)].mount;
}

void Turret::UpdateTurretAim()
{
    Item* item = GetCurrentItem();
    if (!item)
        return;
    auto* weapon = dynamic_cast<Weapon*>(item);
    const float dt = TimeSlice();
    const CMountPointTemplate* mount = GetMountRow();
    const bool player = IsPlayerControlled();
    const float dexterity = mount ? (player ? mount->PlayerDexterity : mount->AIDexterity) : 0.0f;
    if (IsAIDriven()) {
        SolveTurretAim(dt);
        m_viewHeading = ApproachAngle(m_viewHeading, m_aimYaw, dt, dexterity);
        m_viewPitch = ApproachAngle(m_viewPitch, m_aimPitch, dt, dexterity);
        // The weapon takes the angles within its mount and the view follows.
        if (weapon) {
            weapon->SetAimAngles(WrapAngle180(m_viewHeading), WrapAngle180(m_viewPitch));
            TakeServoAngles(*weapon, m_viewHeading, m_viewPitch);
            WeaponSettleLog::Game().Observe(*weapon, GetSourceName().cstr(), m_aimYaw, m_aimPitch, dt);
        }
    } else if (IsSelected()) {
        float zoom = 0.0f;
        InteractiveSession* session = InteractiveSession::Get();
        if (!session || !session->GetCameraZoom(zoom))
            zoom = 0.0f;
        const float k = std::max(1.0f - zoom, 0.1f) * dt * 10.0f * dexterity;
        float dx = 0.0f, dy = 0.0f;
        const UnitOwner* owner = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
        DefenseServices::Get().TakeMouseDeltas(const_cast<UnitOwner*>(owner), dx, dy);
        if (weapon) {
            weapon->SetAimAngles(WrapAngle180(m_viewHeading) + dx * k, WrapAngle180(m_viewPitch) + dy * k);
            TakeServoAngles(*weapon, m_viewHeading, m_viewPitch);
        }
        m_aimYaw = m_viewHeading;
        m_aimPitch = m_viewPitch;
    }
    TurnBones();
}

void Turret::TurnBones()
{
    m_boneAngles[0] = m_viewHeading;
    m_boneAngles[1] = m_viewPitch;
    if (auto* weapon = dynamic_cast<Weapon*>(GetCurrentItem()))
        CarryWeapon(*weapon);
    const EntityTemplateDescriptor* record = GetDescriptor();
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    if (!record || !instance)
        return;
    for (int i = 0; i < 2; ++i) {
        const int bone = record->GetBone(std::size_t(1 - i));
        if (bone >= 0)
            instance->SetAdditionalLocalTransform(this, qlr::uint(bone), qlr::Vector3(m_boneAngles[i], 0.0f, 0.0f),
                                                  qlr::Vector3(0.0f, 0.0f, 0.0f), 1.0f);
    }
}

bool Turret::CarriesAtBone(const Item& item) const
{
    const CMountPointTemplate* mount = item.GetMountPoint() ? item.GetMountPoint() : GetMountRow();
    const qlr::VObject* model = GetInstance() ? GetVObject() : nullptr;
    qlr::Matrix43 bone;
    return mount && mount->Bone >= 0 && model &&
           qlr::WorldVisual::Of(model)->MultiplyPivot(this, qlr::uint(mount->Bone), bone);
}

void Turret::CarryWeapon(Weapon& weapon)
{
    // On a model with the mount's bone the weapon hangs under the two
    // turret bones and turns with them. Without that bone it stands at the
    // mount's offset in the turret's frame: it takes the bones' turn
    // itself, the view's heading and pitch.
    if (weapon.GetParent() != this || CarriesAtBone(weapon))
        return;
    weapon.SetAngles(qlr::Vector3(m_viewPitch, m_viewHeading, 0.0f));
}

void Turret::SolveTurretAim(float)
{
    // The weapon's held target: the entity its AI object stands for.
    auto* item = dynamic_cast<Weapon*>(GetCurrentItem());
    auto* held = item ? dynamic_cast<EntityAI*>(item->GetTarget()) : nullptr;
    InteractiveEntity* target = held ? held->GetEntity() : nullptr;
    if (!target || !target->GetAI() || !(target->GetAI()->GetHealth() > 0.0f))
        return;
    // From the item's aim source, its muzzle: the weapon turns so that its
    // bore from there meets the target (the muzzle may stand off the
    // weapon's pivot).
    const qlr::Vector3 p = item->GetMuzzlePoint();
    const qlr::Vector3 a = item->GetTargetPoint();
    float elevation = 0.0f;
    qlr::Vector3 solved = a;
    // The solver aims the weapon at its solution; the weapon keeps its
    // target.
    qlr::Instance* const aimTarget = item->GetTarget();
    const bool solution = AimBallistic(this, elevation, solved);
    item->SetTarget(aimTarget, a);
    qlr::Vector3 direction = (solution ? solved : a) - p;
    const float length = direction.Length();
    if (!(length > 0.0f))
        return;
    direction = direction * (1.0f / length);
    const qlr::Matrix43& frame = IGetMatrix();
    const qlr::Vector3 aim = ToLocal(frame, p + direction * FarAim);
    const qlr::Vector3 forward = ToLocal(frame, p + frame.m[0] * FarAim);
    const float aimHeading = AngleOf(aim.x, aim.y);
    const float forwardHeading = AngleOf(forward.x, forward.y);
    const float aimVertical = AngleOf(aim.z, std::sqrt(aim.x * aim.x + aim.y * aim.y));
    const float forwardVertical = AngleOf(forward.z, std::sqrt(forward.x * forward.x + forward.y * forward.y));
    // Vertical angles count from +z: the solver's elevation e is 90 - e.
    const float wanted = solution ? 90.0f - elevation * DegreesPerRadian : aimVertical;
    SetAim(WrapAngle360(AngleDifference(aimHeading, forwardHeading)),
           WrapAngle360(AngleDifference(wanted, forwardVertical)));
}

void Turret::SetAim(float yaw, float pitch)
{
    if (!std::isfinite(yaw) || !std::isfinite(pitch))
        return;
    m_aimYaw = WrapAngle360(yaw);
    m_aimPitch = WrapAngle360(pitch);
}

// ---------------------------------------------------------------------------
// Camera

const CCameraTemplate* Turret::GetItemCamera() const
{
    Item* item = GetCurrentItem();
    return item ? item->GetCameraTemplate(false) : nullptr;
}

void Turret::GetCameraMatrix(qlr::Matrix43& out)
{
    if (m_traits & Wreck) {
        const CCameraTemplate* camera = GetCameraDefinition();
        out = camera ? GetViewMatrix(*camera, IGetMatrix()) : IGetMatrix();
        return;
    }
    GetTurretCamera(out);
}

void Turret::GetTurretCamera(qlr::Matrix43& out)
{
    Item* item = GetCurrentItem();
    if (!item) {
        out = qlr::Matrix43(true);
        return;
    }
    auto* weapon = dynamic_cast<Weapon*>(item);
    out = weapon ? weapon->GetWeaponFrame() : item->IGetMatrix();
    if (const CCameraTemplate* camera = GetItemCamera())
        out.m[3] = out.m[3] + out.m[0] * camera->X + out.m[1] * camera->Y + out.m[2] * camera->Z;
    if (IsPlayerControlled())
        DefenseServices::Get().SetHUDTarget(WrapAngle360(GetHeading() + m_viewHeading), m_viewPitch, GetSpeedKmh());
}

// ---------------------------------------------------------------------------
// AI

bool Turret::PrepareAI(bool clientMode)
{
    EntityAI* ai = GetAI();
    DefenseServices& services = DefenseServices::Get();
    char line[160];
    const float skill = GetSkill();
    if (ai && !clientMode) {
        UnitCombatSolvers::Give(*ai, "TurretCombatSolver");
        ai->NoteAssembly("solver TurretCombatSolver");
        if (!IsSaveLoading())
            ai->NoteAssembly("plan 32");
        const UnitOwner* owner = GetOwner() ? GetOwner()->GetPlayer() : nullptr;
        const float aimError = GetOverAim() * services.GetDifficultyFactor(owner && owner->IsLocalOwner()) *
                               (1.0f - skill);
        m_aimError = aimError;
        std::snprintf(line, sizeof line, "navedge 2 nodes 36 edges 36 UnitController aim %g", double(aimError));
        ai->NoteAssembly(line);
        ai->NoteAssembly("sensor 0 size 28 flag 1");
        ai->NoteAssembly("sensor 1 size 12");
        ai->NoteAssembly("sensor 2 size 8");
        AddAISightSensor(false);
        if (IsAIObstacle()) {
            const qlr::Vector3 at = GetOrigin();
            std::snprintf(line, sizeof line, "obstacle %g at %g %g %g flag 4", double(ObstacleSize), double(at.x),
                          double(at.y), double(at.z));
            ai->NoteAssembly(line);
        }
        ai->m_reaction = (1.0f - skill + 0.5f) * services.GetAIReactionConstant();
        std::snprintf(line, sizeof line, "reaction %g", double(ai->m_reaction));
        ai->NoteAssembly(line);
        ai->NoteAssembly("ai-enabled hook");
        m_aiHelper = std::make_unique<AIHelper>();
        m_aiHelper->turret = this;
        const float radius = GetWeaponRange();
        m_threatRecord = ai->AddFilter(0, 76, radius, m_aiHelper.get());
        m_targetFilter = ai->AddFilter(1, 32, 0.0f, m_threatRecord);
        std::snprintf(line, sizeof line, "filter 0 threat 76 radius %g helper", double(radius));
        ai->NoteAssembly(line);
        ai->NoteAssembly("filter 1 target 32 linked threat");
        MovementBehaviourMaker::Attach(ai, false, true);
    }
    if (ai) {
        ai->NoteAssembly("selection table");
        ai->NoteAssembly("selector TurretTargetSelector");
        SetUpAISight(GameLineOfSightWorld::UnitClass::Turret);
    }
    InitHitZones();
    if (IsHealer())
        EnableBehavior("Healer");
    return true;
}

void Turret::DestroyAI()
{
    if (GetAI())
        m_aiHelper.reset();
    m_threatRecord = nullptr;
    m_targetFilter = nullptr;
    InteractiveEntity::DestroyAI();
}

// ---------------------------------------------------------------------------
// Save record

void Turret::Serialize(qlr::SerializeOutputAdapter& out)
{
    DefenseUnit::Serialize(out);
    out.WriteBool((m_defenseFlags & AIObstacle) != 0);
    out.WriteBool((m_defenseFlags & SavedFlag) != 0);
    out.WriteUInt8(m_islandDefenseType);
    out.WriteUInt8(m_islandDefenseLevel);
    out.WriteFloat(m_aimYaw);
    out.WriteFloat(m_aimPitch);
}

void Turret::Serialize(qlr::SerializeInputAdapter& in)
{
    m_readingRecord = true;
    DefenseUnit::Serialize(in);
    m_readingRecord = false;
}

bool Turret::ReadClassRecord(qlr::SerializeInputAdapter& in)
{
    if (!DefenseUnit::ReadClassRecord(in))
        return false;
    const bool obstacle = in.ReadBool();
    const bool saved = in.ReadBool();
    m_readFlags = static_cast<std::uint8_t>((obstacle ? AIObstacle : 0) | (saved ? SavedFlag : 0));
    m_readType = in.ReadUInt8();
    m_readLevel = in.ReadUInt8();
    m_readYaw = in.ReadFloat();
    m_readPitch = in.ReadFloat();
    return !in.HasReadError() && std::isfinite(m_readYaw) && std::isfinite(m_readPitch);
}

void Turret::TakeClassRecord()
{
    DefenseUnit::TakeClassRecord();
    m_defenseFlags = m_readFlags;
    m_islandDefenseType = m_readType;
    m_islandDefenseLevel = m_readLevel;
    m_aimYaw = WrapAngle360(m_readYaw);
    m_aimPitch = WrapAngle360(m_readPitch);
}

} // namespace game
