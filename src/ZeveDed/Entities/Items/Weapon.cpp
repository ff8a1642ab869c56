#include "ZeveDed/Entities/Items/Weapon.h"

#include <cfloat>
#include <cmath>

#include "AILib/AIAttribute.h"
#include "AILib/AIRecords.h"
#include "AILib/AIWeapon.h"
#include "AILib/AIWeaponComponent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ItemWeaponInfo.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Impacts/WeaponDataInfo.h"
#include "ZeveDed/Impacts/WeaponImpactInfo.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshanimatedinstance.h"
#include "net/qlr_packetserializeinputadapter.h"
#include "net/qlr_packetserializeoutputadapter.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "sound/qlr_xsoundset.h"

namespace game {

namespace {

// The entity flags the weapon sets and clears, and the flags of its
// visual instance.
constexpr qlr::uint WEAPON_SET_FLAG = 0x2;
constexpr qlr::uint WEAPON_CLEARED_FLAG = 0x200;
constexpr qlr::uint WEAPON_INSTANCE_FLAGS = 48;
// The layer of the weapon's own body.
constexpr std::uint32_t WEAPON_BODY_LAYER = 4;
constexpr float WEAPON_DEG_TO_RAD = 3.14159265358979f / 180.0f;

bool IsZeroWeaponVector(const qlr::Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

int WeaponStreamOffset(qlr::SerializeInputAdapter& in)
{
    return in.GetStream() ? in.GetStream()->GetCurrentPosition() : -1;
}

void DeleteBarrelEntity(qlr::EntityRef& ref)
{
    if (qlr::Entity* entity = ref.Get())
        if (!entity->IsDeleted())
            entity->Delete();
    ref = qlr::EntityRef();
}

void HideBarrelEntity(const qlr::EntityRef& ref)
{
    if (auto* entity = dynamic_cast<GameEntity*>(ref.Get()))
        entity->SetVisible(false);
}

} // namespace

// ---------------------------------------------------------------------------
// The barrel

void WeaponBarrel::Clear()
{
    recoil = 0.0f;
    flashPosition = qlr::Vector3(0.0f, 0.0f, 0.0f);
    stream = qlr::EntityRef();
    flash = qlr::EntityRef();
}

void WeaponBarrel::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteFloat(recoil + 0.0f);
    out.WriteVector3(flashPosition);
}

bool WeaponBarrel::Read(qlr::SerializeInputAdapter& in, float& recoilRead, qlr::Vector3& flashRead)
{
    recoilRead = in.ReadFloat();
    in.ReadVector3(flashRead);
    if (in.HasReadError() || !std::isfinite(recoilRead) || !IsFinite(flashRead)) {
        in.SetReadError();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Construction and set-up

Weapon::Weapon(const qlr::Class* cls, const qlr::EntitySource* source) : Item(cls, source)
{
    SetFlags(WEAPON_SET_FLAG);
    ClearFlags(WEAPON_CLEARED_FLAG);
}

Weapon::~Weapon()
{
    DeleteAIWeapon();
    ReleaseWeaponSoundSet();
}

void Weapon::InitParentFromSource(const qlr::EntitySource*) {}

const WeaponDataInfo* Weapon::GetWeaponData() const
{
    return m_itemInfo ? m_itemInfo->GetWeaponData() : nullptr;
}

void Weapon::SetBarrelCount(std::size_t count)
{
    if (count > MAX_BARRELS) {
        qlr::LogSeamF(3, "!!! Weapon %s: its Weapon row has %zu barrels; the first %zu are used",
                      GetSourceName().cstr() ? GetSourceName().cstr() : "", count, MAX_BARRELS);
        count = MAX_BARRELS;
    }
    for (std::size_t i = count; i < MAX_BARRELS; ++i)
        m_barrels[i].Clear();
    m_barrelCount = count;
    if (m_barrelIndex >= m_barrelCount)
        m_barrelIndex = 0;
}

void Weapon::SetItem(int id, bool fill)
{
    Item::SetItem(id, fill);
    ImpactManager* impacts = GetImpactManager();
    m_itemInfo = impacts ? impacts->GetItemWeaponInfo(id) : nullptr;
    m_weaponInfo = impacts && m_itemInfo ? impacts->GetWeaponInfo(m_itemInfo->weaponId) : nullptr;
    if (m_weaponInfo)
        m_component = m_weaponInfo->object;
    SetBarrelCount(m_weaponInfo ? static_cast<std::size_t>(m_weaponInfo->barrelCount > 0 ? m_weaponInfo->barrelCount : 0)
                                : 0);
    if (!m_weaponInfo)
        return;
    if (m_weaponInfo->object)
        ShowComponentModel(m_weaponInfo->object->ID, false);
    const WeaponDataInfo* data = GetWeaponData();
    if (m_mountPoint)
        m_range = m_mountPoint->RangeMod * (data ? data->range : 0.0f);
    Update();
    const CWeaponTemplate* row = m_weaponInfo->weaponRow;
    if (row && row->IsSolid)
        SetFlags(WEAPON_SET_FLAG);
    qlr::VObjectInstance* instance = GetInstance();
    if (instance)
        instance->SetFlags(WEAPON_INSTANCE_FLAGS);
    // The recoil is an animation of the mesh: a row whose weapons do not
    // show an animated mesh loses it for all of them.
    const std::uint32_t moving = WeaponImpactInfo::RECOIL_ANGLE | WeaponImpactInfo::RECOIL_SLIDE;
    if ((m_weaponInfo->recoilFlags & moving) && !qlr::MeshObjectAnimatedInstance::SafeCast(instance))
        m_weaponInfo->recoilFlags = 0;
    LoadWeaponSoundSet();
}

void Weapon::LoadWeaponSoundSet()
{
    const CSoundSetTemplate* row = m_itemTemplate ? m_itemTemplate->SoundSetRef : nullptr;
    if (!row || IsDummyRecord(*row))
        return;
    ReleaseWeaponSoundSet();
    m_weaponSoundSet = GameEntity::LoadSoundSet(row->SetName.c_str());
}

void Weapon::ReleaseWeaponSoundSet()
{
    if (m_weaponSoundSet) {
        m_weaponSoundSet->Release();
        m_weaponSoundSet = nullptr;
    }
}

void Weapon::RelinkTemplates()
{
    ImpactManager* impacts = GetImpactManager();
    const int id = m_itemTemplate ? m_itemTemplate->ID : -1;
    m_itemInfo = impacts ? impacts->GetItemWeaponInfo(id) : nullptr;
    m_weaponInfo = impacts && m_itemInfo ? impacts->GetWeaponInfo(m_itemInfo->weaponId) : nullptr;
}

// ---------------------------------------------------------------------------
// The AI's records

float Weapon::GameTime()
{
    const AIRecords* records = AIRecords::Get();
    return records ? records->GetGameTime() : 0.0f;
}

void Weapon::CreateAIData(qlr::Instance* aiObject)
{
    if (m_aiWeapon || !m_itemInfo || !m_itemInfo->projectileInfo)
        return;
    Item::CreateAIData(aiObject);
    const WeaponDataInfo* data = GetWeaponData();
    AIRecords* records = AIRecords::Get();
    if (!aiObject || !data || !records || !m_itemTemplate)
        return;
    // A weapon that never completes a cycle waits for ever between shots.
    const float cadence = data->fireRate > 0.0f ? 1000.0f / data->fireRate : FLT_MAX;
    m_aiWeapon = records->MakeWeapon(aiObject, cadence, m_itemTemplate->ID);
    if (!m_aiWeapon)
        return;
    m_aiWeapon->SetWeaponInterface(this);
    m_aiWeapon->SetWeaponMatrix(&IGetMatrix());
    const int capacity = GetAmmoCapacity();
    m_aiWeapon->SetAmmo(IsHoming() ? 1 : 0, capacity > 0 ? static_cast<unsigned>(capacity) : 0u, 0);
    m_aiWeapon->SetRanges(32.0f, 0.75f * data->range, data->range);
    m_aiWeapon->Refill();
    if (m_mountComponent)
        m_mountComponent->SetWeapon(m_aiWeapon.get());
    const bool singleShot = m_weaponInfo && m_weaponInfo->singleShot;
    m_shootNoise = records->MakeAttribute(aiObject, singleShot ? 0 : 1);
    const CProjectileTemplate* projectile = m_itemInfo->projectileInfo->templateRow;
    const CProjectileTypeTemplate* type = projectile ? projectile->TypeRef : nullptr;
    if (m_shootNoise)
        m_shootNoise->SetValue(32.0f * static_cast<float>(type ? type->ShootNoiseDistance : 0));
}

void Weapon::DeleteAIWeapon()
{
    if (!m_aiWeapon)
        return;
    if (m_mountComponent)
        m_mountComponent->SetWeapon(nullptr);
    m_aiWeapon->RemoveFromOwner();
    m_aiWeapon.reset();
}

bool Weapon::IsFireEnabled()
{
    return m_aiWeapon && m_aiWeapon->IsFireEnabled();
}

bool Weapon::IsAutoFireEnabled()
{
    return m_aiWeapon && m_aiWeapon->IsAutoFireEnabled();
}

// ---------------------------------------------------------------------------
// The AI weapon interface

bool Weapon::CanFire()
{
    if (m_overheatTimer != 0.0f || !(m_state & WEAPON_ACTIVE) || (m_state & WEAPON_OUT_OF_ARC) || m_ammo <= 0 ||
        GetHealth() <= 0.0f)
        return false;
    if (!m_aiWeapon || (m_weaponInfo && m_weaponInfo->singleShot))
        return true;
    const WeaponDataInfo* data = GetWeaponData();
    const float rate = data ? data->fireRate : 0.0f;
    if (!(rate > 0.0f))
        return false;
    return GameTime() - m_aiWeapon->GetLastShotTime() >= 1000.0f / rate;
}

float Weapon::GetTimeToHit(const qlr::Vector3& target)
{
    const ProjectileImpactInfo* info = m_itemInfo ? m_itemInfo->projectileInfo : nullptr;
    if (!info)
        return 0.0f;
    switch (info->kind) {
    case 6:
    case 7:
    case 8:
        return 0.0f;
    case 4: {
        const float dx = target.x - m_muzzle.x;
        const float dy = target.y - m_muzzle.y;
        const float d = std::sqrt(dx * dx + dy * dy) / 32.0f;
        const float v = info->impulse;
        const qlr::Vector3 f = IGetMatrix().m[0];
        // The horizontal part is not normalised: for a unit axis this is
        // the square of the elevation's cosine.
        const float c = f.x * f.x + f.y * f.y;
        float e = std::acos(c);
        if (f.z < 0.0f)
            e = -e;
        const float g = 9.81f * info->weight;
        const float h = (m_muzzle.z - target.z) / 32.0f;
        const float vs = v * std::sin(e);
        const float t = vs / g + std::sqrt(vs * vs + 2.0f * g * h) / g;
        if (std::isinf(t) || std::isnan(t))
            return d / v * c;
        return t;
    }
    default:
        return info->speed > 0.0f ? qlr::Vector3::Distance(m_muzzle, target) / info->speed : 0.0f;
    }
}

bool Weapon::IsOnTarget()
{
    if (IsZeroWeaponVector(m_targetPoint))
        return false;
    if (m_state & WEAPON_LOWERED) {
        const float now = GameTime();
        if (m_onTargetSince < 0.0f) {
            m_onTargetSince = now;
            return true;
        }
        const float delay = m_aiWeapon ? m_aiWeapon->GetReactionDelay() : 0.0f;
        return now - m_onTargetSince < delay;
    }
    m_onTargetSince = -1.0f;
    qlr::Vector3 direction = m_targetPoint - m_muzzle;
    if (direction.Length() > m_range)
        return false;
    const WeaponDataInfo* data = GetWeaponData();
    float cone = (data ? data->aimAngle : 0.0f) * WEAPON_DEG_TO_RAD;
    if (ItemHolder* holder = GetItemHolder())
        cone *= 1.0f - holder->GetSkill() + 0.2f;
    if (cone < MIN_AIM_CONE * WEAPON_DEG_TO_RAD)
        cone = MIN_AIM_CONE * WEAPON_DEG_TO_RAD;
    direction.Normalize();
    const qlr::Vector3 bore = (m_boreSight - m_muzzle).Normalized();
    return qlr::Vector3::Dot(direction, bore) > std::cos(cone);
}

float Weapon::GetSpreadFor(GameEntity* target)
{
    const ProjectileImpactInfo* info = m_itemInfo ? m_itemInfo->projectileInfo : nullptr;
    float spread = info ? info->spread : 0.0f;
    ItemHolder* holder = GetItemHolder();
    ItemHolder* aimedAt = dynamic_cast<ItemHolder*>(target);
    if (!holder || holder->IsLocalPlayerUnit() || !aimedAt)
        return spread;
    AIRecords* records = AIRecords::Get();
    const float pair = records ? records->GetPairFactor(holder->GetHolderAI(), aimedAt->GetHolderAI()) : 0.0f;
    spread = (2.0f - pair) * spread;
    spread = spread + spread * (1.0f - holder->GetSkill()) * 10.0f;
    if (m_aiWeapon)
        m_aiWeapon->SetSpread(spread);
    return spread;
}

// ---------------------------------------------------------------------------
// The target held

qlr::Instance* Weapon::GetTarget() const
{
    return EntityAI::FindBySerial(m_targetSerial);
}

void Weapon::HoldTarget(qlr::Instance* target)
{
    qlr::Instance* held = GetTarget();
    if (target == held && target)
        return;
    if (target)
        target->AddInstanceRef();
    if (held)
        held->ReleaseInstance();
    auto* ai = dynamic_cast<EntityAI*>(target);
    m_targetSerial = ai ? ai->GetSerial() : 0;
}

// ---------------------------------------------------------------------------
// Accessors

int Weapon::GetLowAmmo()
{
    const WeaponDataInfo* data = GetWeaponData();
    return data ? data->lowAmmo : 0;
}

float Weapon::GetAmmoFraction()
{
    // A weapon that holds no rounds is empty, not a division by zero.
    if (m_ammoCapacity <= 0)
        return 0.0f;
    return static_cast<float>(m_ammo) / static_cast<float>(m_ammoCapacity);
}

bool Weapon::IsHoming() const
{
    const ProjectileImpactInfo* info = m_itemInfo ? m_itemInfo->projectileInfo : nullptr;
    return info && info->homing != 0.0f;
}

bool Weapon::IsLaserKind() const
{
    const ProjectileImpactInfo* info = m_itemInfo ? m_itemInfo->projectileInfo : nullptr;
    return info && info->kind == 8;
}

float Weapon::GetOverAim() const
{
    const WeaponDataInfo* data = GetWeaponData();
    return data && data->row ? data->row->OverAim : 0.0f;
}

bool Weapon::IsForwardAim() const
{
    return m_weaponInfo && m_weaponInfo->weaponRow && m_weaponInfo->weaponRow->ForwardAim;
}

const CCameraTemplate* Weapon::GetCameraRow() const
{
    return m_itemTemplate ? m_itemTemplate->CameraRef : nullptr;
}

const CCameraTemplate* Weapon::GetExteriorCameraRow() const
{
    return m_itemTemplate ? m_itemTemplate->CameraExteriorRef : nullptr;
}

qlr::Vector3 Weapon::GetSoundCenter() const
{
    auto* self = const_cast<Weapon*>(this);
    if (ItemHolder* holder = self->GetItemHolder())
        return holder->GetHolderSoundCenter();
    if (GameEntity* entity = GetHolder())
        return entity->GetSoundCenter();
    return Item::GetSoundCenter();
}

void Weapon::WriteNetState(qlr::PacketSerializeOutputAdapter& packet)
{
    packet.WriteVector3(m_targetPoint);
}

void Weapon::ReadNetState(qlr::PacketSerializeInputAdapter& packet)
{
    const qlr::Vector3 point = packet.ReadVector3();
    // A point that is not a number is no place to aim at.
    if (IsFinite(point))
        m_targetPoint = point;
}

// ---------------------------------------------------------------------------
// Showing, physics and activation

void Weapon::SetEditorFlag(bool on)
{
    const bool shown = on && m_itemTemplate && m_itemTemplate->Visible;
    GameEntity::SetVisible(shown);
    if (GameEntity* mount = GetMountEntity())
        mount->SetVisible(shown);
    if (m_barrelIndex < m_barrelCount)
        HideBarrelEntity(m_barrels[m_barrelIndex].flash);
    SetActive(shown && GetHealth() > 0.0f);
}

void Weapon::SetSolid(bool solid)
{
    Item::SetSolid(solid);
    if (GameEntity* mount = GetMountEntity())
        mount->SetSolid(solid);
}

void Weapon::EnablePhysics(bool)
{
    CreatePhysicsBody(0.0f, true, WEAPON_BODY_LAYER);
    m_state |= WEAPON_HAS_BODY;
}

void Weapon::Activate()
{
    Item::Activate();
    if (m_state & WEAPON_HAS_BODY)
        CreatePhysicsBody(0.0f, true, WEAPON_BODY_LAYER);
}

void Weapon::Deactivate()
{
    DeleteAIWeapon();
    DestroyPhysics();
    Item::Deactivate();
}

void Weapon::HideStreams()
{
    for (std::size_t i = 0; i < m_barrelCount; ++i)
        HideBarrelEntity(m_barrels[i].stream);
}

void Weapon::ReleaseAnimation()
{
    m_state &= ~WEAPON_STREAMING;
    HideStreams();
}

void Weapon::ReleaseBarrels()
{
    for (WeaponBarrel& barrel : m_barrels) {
        DeleteBarrelEntity(barrel.stream);
        DeleteBarrelEntity(barrel.flash);
        barrel.Clear();
    }
    m_barrelCount = 0;
    m_barrelIndex = 0;
}

void Weapon::CleanUp()
{
    // The loops end with the weapon; the shell ring is the impact
    // manager's, only let go of.
    StopSound(m_burstSound);
    StopSound(m_servoSound);
    m_shellRing = nullptr;
    Item::CleanUp();
    DeleteAIWeapon();
    DestroyPhysics();
    m_shootNoise.reset();
    ReleaseBarrels();
    ReleaseWeaponSoundSet();
    HoldTarget(nullptr);
}

// ---------------------------------------------------------------------------
// The save record

void Weapon::Serialize(qlr::SerializeOutputAdapter& out)
{
    Item::Serialize(out);
    out.WriteUInt32(m_state & ~UNSAVED_STATE);
    out.WriteUInt32(static_cast<std::uint32_t>(m_ammo));
    out.WriteUInt32(static_cast<std::uint32_t>(m_ammoCapacity));
    out.WriteUInt32(m_barrelIndex);
    const float values[6] = {m_range, m_heat, m_overheatTimer, m_rearmProgress, m_burstStopPending, m_onTargetSince};
    for (float v : values)
        out.WriteFloat(v + 0.0f);
    const qlr::Vector3* vectors[5] = {&m_muzzle, &m_boreSight, &m_aimPoint, &m_forcedAimPoint, &m_targetPoint};
    for (const qlr::Vector3* v : vectors)
        out.WriteVector3(*v);
    const float angles[4] = {m_pitch, m_yaw, m_servoYaw, m_servoPitch};
    for (float v : angles)
        out.WriteFloat(v + 0.0f);
    out.WriteUInt8(static_cast<std::uint8_t>(m_barrelCount));
    for (std::size_t i = 0; i < m_barrelCount; ++i)
        m_barrels[i].Write(out);
}

bool Weapon::ReadPartTail(qlr::SerializeInputAdapter& in)
{
    const int start = WeaponStreamOffset(in);
    SavedWeapon saved;
    saved.state = in.ReadUInt32() & ~UNSAVED_STATE;
    saved.ammo = static_cast<int>(in.ReadUInt32());
    saved.ammoCapacity = static_cast<int>(in.ReadUInt32());
    saved.barrelIndex = in.ReadUInt32();
    bool finite = true;
    for (float& v : saved.values) {
        v = in.ReadFloat();
        finite = finite && std::isfinite(v);
    }
    for (qlr::Vector3& v : saved.vectors) {
        in.ReadVector3(v);
        finite = finite && IsFinite(v);
    }
    for (float& v : saved.angles) {
        v = in.ReadFloat();
        finite = finite && std::isfinite(v);
    }
    saved.barrelCount = in.ReadUInt8();
    const char* name = GetSourceName().cstr() ? GetSourceName().cstr() : "";
    if (!in.HasReadError() && finite && saved.barrelCount > MAX_BARRELS) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Weapon record of %s at offset %d names %zu barrels (at most %zu); the weapon keeps its state",
                      name, start, saved.barrelCount, MAX_BARRELS);
        return false;
    }
    for (std::size_t i = 0; finite && !in.HasReadError() && i < saved.barrelCount; ++i)
        WeaponBarrel::Read(in, saved.recoil[i], saved.flash[i]);
    if (in.HasReadError() || !finite) {
        in.SetReadError();
        qlr::LogSeamF(3, "!!! Weapon record of %s at offset %d cannot be read; the weapon keeps its state", name, start);
        return false;
    }
    m_savedWeapon = saved;
    return true;
}

void Weapon::TakePartTail()
{
    Item::TakePartTail();
    const SavedWeapon& saved = m_savedWeapon;
    m_state = saved.state;
    m_ammo = saved.ammo;
    m_ammoCapacity = saved.ammoCapacity;
    m_range = saved.values[0];
    m_heat = saved.values[1];
    m_overheatTimer = saved.values[2];
    m_rearmProgress = saved.values[3];
    m_burstStopPending = saved.values[4];
    m_onTargetSince = saved.values[5];
    m_muzzle = saved.vectors[0];
    m_boreSight = saved.vectors[1];
    m_aimPoint = saved.vectors[2];
    m_forcedAimPoint = saved.vectors[3];
    m_targetPoint = saved.vectors[4];
    m_pitch = saved.angles[0];
    m_yaw = saved.angles[1];
    m_servoYaw = saved.angles[2];
    m_servoPitch = saved.angles[3];
    RelinkTemplates();
    for (WeaponBarrel& barrel : m_barrels) {
        DeleteBarrelEntity(barrel.stream);
        DeleteBarrelEntity(barrel.flash);
        barrel.Clear();
    }
    m_barrelCount = saved.barrelCount;
    for (std::size_t i = 0; i < m_barrelCount; ++i) {
        m_barrels[i].recoil = saved.recoil[i];
        m_barrels[i].flashPosition = saved.flash[i];
    }
    // The barrel index is written as it was: a saved index beyond the
    // barrels starts over at the first.
    m_barrelIndex = saved.barrelIndex < m_barrelCount ? saved.barrelIndex : 0;
    if (m_itemTemplate && m_itemTemplate->SoundSetRef && !IsDummyRecord(*m_itemTemplate->SoundSetRef))
        LoadWeaponSoundSet();
}

} // namespace game
