// The weapon's firing cycle: the trigger a holder presses and releases,
// the cycle the fire rate drives from one shot to the next, shots from the
// current barrel or from all of them, the ammunition with its
// announcements, rearming, heat and overheating, the "start", "burst",
// "stop" and "cool" cues, recoil and muzzle flashes, the burst effect, the
// shell cases and the stream projectiles a barrel feeds.
#include "ZeveDed/Entities/Items/Weapon.h"

#include <algorithm>
#include <cmath>

#include "AILib/AIAttribute.h"
#include "AILib/AIWeapon.h"
#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/AngleFunctions.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Impacts/PerishEffects.h"
#include "ZeveDed/Entities/Impacts/ShellRing.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/ItemHolder.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Impacts/ItemWeaponInfo.h"
#include "ZeveDed/Impacts/ProjectileImpactInfo.h"
#include "ZeveDed/Impacts/WeaponDataInfo.h"
#include "ZeveDed/Impacts/WeaponImpactInfo.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "models/qlr_meshanimatedinstance.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptclass.h"
#include "sound/qlr_xsoundset.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"

namespace game {

namespace {

// The flag a burst effect is stopped with: only its first emission shows.
constexpr qlr::uint BURST_STOP_FLAG = 0x8000;
const qlr::Vector3 FireZero(0.0f, 0.0f, 0.0f);

const char* CueShader(qlr::XSoundset* set, const char* name)
{
    const qlr::XSoundSetRef* sound = set ? set->GetSound(qlr::CStr(name)) : nullptr;
    return sound && sound->IsSet() ? sound->GetShaderName().cstr() : nullptr;
}

bool IsCuePlaying(qlr::uint handle)
{
    return handle != qlr::SOUND_NOT_PLAYING && handle != qlr::SOUND_NO_SHADER;
}

// The muzzle flashes' roll in whole degrees: each flash drawn turns it on
// by a number of the game's generator, for all weapons alike.
float NextFlashRoll()
{
    static int roll = 0;
    roll = (RandomValue() + roll) % 360;
    return static_cast<float>(roll);
}

qlr::Vector3 UnitTowards(const qlr::Vector3& from, const qlr::Vector3& to)
{
    const qlr::Vector3 d = to - from;
    const float length = d.Length();
    return length > 0.0f && std::isfinite(length) ? d * (1.0f / length) : FireZero;
}

// A frame at the point looking along the direction, rolled and scaled.
qlr::Matrix43 FlashFrame(const qlr::Vector3& at, const qlr::Vector3& direction, float roll, float scale)
{
    qlr::Vector3 angles(0.0f, 0.0f, 0.0f);
    if (direction.Length() > 0.0f)
        DirectionToAngles(direction, angles);
    qlr::Matrix43 frame;
    frame.SetMatrix33(qlr::Matrix33::FromAngles(roll, angles.x, angles.y, scale));
    frame.m[3] = at;
    return frame;
}

} // namespace

// ---------------------------------------------------------------------------
// What the cycle reads

float Weapon::FireTimeStep() const
{
    const qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    const float slice = world ? static_cast<float>(world->GetTimeSlice()) : 0.0f;
    return std::isfinite(slice) && slice > 0.0f ? slice : 0.0f;
}

float Weapon::FireRate() const
{
    const WeaponDataInfo* data = GetWeaponData();
    const float rate = data ? data->fireRate : 0.0f;
    return std::isfinite(rate) && rate > 0.0f ? rate : 0.0f;
}

bool Weapon::IsSingleShot() const
{
    return m_weaponInfo && m_weaponInfo->singleShot;
}

bool Weapon::IsMultishot() const
{
    return m_itemTemplate && m_itemTemplate->Multishot;
}

bool Weapon::IsBurstPlaying() const
{
    return IsCuePlaying(m_burstSound);
}

void Weapon::AdvanceBarrel()
{
    ++m_barrelIndex;
    if (m_barrelIndex >= m_barrelCount)
        m_barrelIndex = 0;
}

void Weapon::ExcludeFromTraces()
{
    if (GameEntity* holder = GetHolder())
        holder->FilterNextTrace();
    FilterNextTrace();
    if (GameEntity* mountEntity = GetMountEntity())
        mountEntity->FilterNextTrace();
}

void Weapon::PlayCue(const char* name)
{
    if (m_weaponSoundSet)
        PlaySound(CueShader(m_weaponSoundSet, name));
}

// ---------------------------------------------------------------------------
// The trigger

void Weapon::SetTrigger(bool fire, bool byAI, bool forced)
{
    if (fire && (!(m_state & WEAPON_ACTIVE) || m_ammo <= 0))
        return;
    if (fire != HasState(WEAPON_TRIGGER) && !fire) {
        if (IsSingleShot()) {
            // The running cycle ends first.
            m_state |= WEAPON_STOP_AFTER_CYCLE;
            HideBarrelEffects();
        } else {
            StopFiring(false);
            if (!byAI)
                m_state |= WEAPON_RELEASED;
        }
        if (forced)
            StopFiring(false);
    }
    SetStateBit(WEAPON_TRIGGER, fire);
    SetStateBit(WEAPON_FIRING, fire || HasState(WEAPON_STOP_AFTER_CYCLE));
    SetStateBit(WEAPON_AI_TRIGGER, byAI);
    if (fire) {
        BeginCycle(false);
        m_state &= ~WEAPON_STOP_AFTER_CYCLE;
    }
}

void Weapon::BeginCycle(bool resumed)
{
    if (m_cycle == 0.0f)
        m_cycle = CYCLE_DUE;
    m_burstStopPending = 0.0f;
    if (!m_shootNoise)
        return;
    if (IsSingleShot())
        m_shootNoise->Pulse();
    else if (!resumed)
        m_shootNoise->Register();
}

void Weapon::StopFiring(bool keepTrigger)
{
    m_state &= ~(WEAPON_FIRING | WEAPON_STOP_AFTER_CYCLE);
    if (!keepTrigger)
        m_state &= ~WEAPON_TRIGGER;
    if (m_weaponSoundSet && m_cycle > CYCLE_DUE)
        PlayCue("stop");
    m_cycle = 0.0f;
    if (IsBurstPlaying()) {
        m_burstStopPending = 1.0f;
        StopBurstLoop();
    }
    HideBarrelEffects();
    if (!keepTrigger && !IsSingleShot() && m_shootNoise)
        m_shootNoise->Unregister();
}

void Weapon::StopBurstLoop()
{
    if (m_burstStopPending > 0.0f) {
        StopSound(m_burstSound);
        m_burstSound = qlr::SOUND_NOT_PLAYING;
        m_burstStopPending = 0.0f;
    }
}

void Weapon::HideBarrelEffects()
{
    for (std::size_t i = 0; i < m_barrelCount; ++i) {
        WeaponBarrel& barrel = m_barrels[i];
        if (auto* flash = dynamic_cast<GameEntity*>(barrel.flash.Get()))
            flash->SetVisible(false);
        auto* stream = dynamic_cast<Projectile*>(barrel.stream.Get());
        if (stream && !stream->Stop()) {
            // A stream that has ended is the weapon's to delete.
            if (!stream->IsDeleted())
                stream->Delete();
            barrel.stream = qlr::EntityRef();
        }
    }
}

// ---------------------------------------------------------------------------
// The frame

void Weapon::Simulate(bool byPlayer)
{
    const float dt = FireTimeStep();
    const std::size_t n = IsMultishot() ? m_barrelCount : 1;
    if (m_state & WEAPON_ACTIVE)
        for (std::size_t i = 0; i < n; ++i) {
            UpdateMuzzle();
            if (n > 1)
                AdvanceBarrel();
        }

    if (m_state & (WEAPON_TRIGGER | WEAPON_FIRING)) {
        ItemHolder* holder = GetItemHolder();
        bool can = CanFire() && m_overheatTimer == 0.0f && !(holder && holder->AreWeaponsBlocked());
        if (m_state & WEAPON_AI_TRIGGER)
            can = can && IsOnTarget();
        const bool was = HasState(WEAPON_FIRING);
        SetStateBit(WEAPON_FIRING, can);
        if (can != was) {
            if (can)
                BeginCycle(true);
            else
                StopFiring(true);
        }
        if (can && !(m_state & WEAPON_OUT_OF_ARC)) {
            if (m_state & WEAPON_AI_TRIGGER)
                UpdateAimPoint(true);
            if (m_cycle == CYCLE_DUE) {
                const bool aiHelp = holder ? holder->IsDrivenByAI() : HasState(WEAPON_AI_TRIGGER);
                for (std::size_t i = 0; i < n; ++i) {
                    ExcludeFromTraces();
                    UpdateAimPoint(aiHelp);
                    UpdateMuzzle();
                    Shoot();
                }
                // One round for the cycle, however many barrels fired.
                const int before = m_ammo;
                --m_ammo;
                if (holder) {
                    const int low = GetLowAmmo();
                    if (low > 0 && m_ammo <= low && low < before) {
                        holder->Announce(ANNOUNCE_LOW_AMMO);
                        InteractiveSession* session = InteractiveSession::Get();
                        if (holder->IsCarrierUnit() && session)
                            session->RaiseCarrierUnitEvent(GetHolder(), "lowammo");
                    }
                    if (m_ammo <= 0)
                        holder->Announce(ANNOUNCE_NO_AMMO);
                }
            }
            m_cycle += dt * FireRate();
            if (m_cycle >= 1.0f) {
                if (m_state & WEAPON_STOP_AFTER_CYCLE)
                    StopFiring(false);
                m_cycle = CYCLE_DUE;
                // A player's weapon fires one cycle a press.
                if (!IsSingleShot() && !(m_state & WEAPON_AI_TRIGGER))
                    StopFiring(false);
            }
            if (m_ammo <= 0)
                StopFiring(false);
        }
    }
    if (IsBurstPlaying())
        StopBurstLoop();
    if (m_aiWeapon)
        m_aiWeapon->SetRemainingMagazine(m_ammo > 0 ? static_cast<unsigned>(m_ammo) : 0u);
    UpdateServo(byPlayer, dt);
    const WeaponDataInfo* data = GetWeaponData();
    if (data && data->heatingRate > 0.0f)
        UpdateHeat();
    if (m_state & WEAPON_STREAMING)
        UpdateStreams();
}

void Weapon::Shoot()
{
    const ProjectileImpactInfo* info = m_itemInfo ? m_itemInfo->projectileInfo : nullptr;
    if (!CanFire() || !info) {
        m_state &= ~WEAPON_STREAMING;
        return;
    }
    const std::size_t index = m_barrelIndex;
    WeaponBarrel* barrel = index < m_barrelCount ? &m_barrels[index] : nullptr;
    if (barrel)
        barrel->recoil = 1.0f;
    GameEntity* holder = GetHolder();
    const WeaponDataInfo* data = GetWeaponData();
    if (holder && data && data->shake)
        holder->ApplyShake(data->shake, 1.0f);
    // The holder's own speed along the shot (none without a body).
    const float launcherSpeed =
        holder ? qlr::Vector3::Dot(holder->GetVelocity(), UnitTowards(m_muzzle, m_aimPoint)) : 0.0f;
    if (m_aiWeapon) {
        m_aiWeapon->OnShot(GameTime());
        FightTally::Current().CountAIShot();
        // A shot of a unit whose AI object has selected its target.
        if (const auto* owner = dynamic_cast<const EntityAI*>(m_aiWeapon->GetOwner()))
            if (owner->GetAgentObject()->GetTargeting().GetTarget())
                FightTally::Current().CountTargetedShot();
    }

    LaunchRecord launch;
    launch.Origin = m_muzzle;
    launch.EndPoint = m_aimPoint;
    launch.Direction = IGetMatrix().m[0];
    launch.Extra = qlr::Vector3(std::isfinite(launcherSpeed) ? launcherSpeed : 0.0f, 0.0f, 0.0f);
    // A weapon mounted nowhere does its projectile's own damage.
    launch.DamageValue = m_mountPoint ? m_mountPoint->DamageMod : 1.0f;
    GameEntity* owner = holder && holder->IsInteractiveEntity() ? holder : nullptr;
    const auto* held = dynamic_cast<const EntityAI*>(GetTarget());
    GameEntity* target = held ? held->GetGameEntity() : nullptr;
    const int projectileId = info->templateRow ? info->templateRow->ID : -1;

    const CWeaponTemplate* row = m_weaponInfo ? m_weaponInfo->weaponRow : nullptr;
    // A shot that went out counts in the action world's fight tally by the
    // class of its projectile.
    const char* shotClass = nullptr;
    if (m_weaponInfo && m_weaponInfo->burstIsSingle) {
        if (Projectile::SpawnProjectile(owner, this, target, projectileId, launch))
            shotClass = info->scriptClass ? info->scriptClass->GetName() : "";
    } else {
        auto* stream = barrel ? dynamic_cast<Projectile*>(barrel->stream.Get()) : nullptr;
        if (!stream) {
            Projectile* made = Projectile::SpawnProjectile(owner, this, target, projectileId, launch);
            if (made && barrel && made->IsContinuous()) {
                barrel->stream = qlr::EntityRef(made);
                stream = made;
            } else if (made) {
                shotClass = info->scriptClass ? info->scriptClass->GetName() : "";
            }
        }
        // A stream made by this shot takes the shot too: its spawn only
        // sets it up.
        if (stream) {
            stream->AddShot(launch);
            m_state |= WEAPON_STREAMING;
            shotClass = info->scriptClass ? info->scriptClass->GetName() : "";
        }
        if (row && row->DroppedShellRef && !IsDummyRecord(*row->DroppedShellRef))
            EjectShell(index);
    }
    if (shotClass) {
        FightTally::Current().CountShot(shotClass);
        if (auto* side = dynamic_cast<ItemHolder*>(holder); side && side->GetHolderOwner())
            side->GetHolderOwner()->NoteShot();
    }
    if (m_weaponInfo && m_weaponInfo->burstEffectId != -1)
        StartBurstEffect();
    if (row && row->FlashRef && !IsDummyRecord(*row->FlashRef))
        ShowFlash(index);
    if (m_weaponSoundSet && !IsBurstPlaying()) {
        PlayCue("start");
        m_burstSound = PlaySound3D(CueShader(m_weaponSoundSet, "burst"), 1.0f, false);
    } else {
        m_burstStopPending = 0.0f;
    }
    AdvanceBarrel();
}

// ---------------------------------------------------------------------------
// Heat

void Weapon::UpdateHeat()
{
    const WeaponDataInfo* data = GetWeaponData();
    if (!data)
        return;
    const float dt = FireTimeStep();
    if (m_overheatTimer != 0.0f) {
        m_overheatTimer -= dt;
        if (m_overheatTimer > 0.0f)
            return;
        if (m_state & WEAPON_AI_TRIGGER)
            m_heat = 0.0f;
        m_overheatTimer = 0.0f;
    }
    const float rate = (m_state & WEAPON_TRIGGER) ? data->heatingRate : data->coolingRate;
    m_heat = std::clamp(m_heat + dt * rate, 0.0f, 1.0f);
    if (m_heat >= 1.0f) {
        m_overheatTimer = data->overheatLength;
        PlayCue("cool");
        HideBarrelEffects();
    }
}

// ---------------------------------------------------------------------------
// Activity, ammunition and rearming

void Weapon::SetActive(bool active)
{
    if (active == HasState(WEAPON_ACTIVE))
        return;
    SetStateBit(WEAPON_ACTIVE, active);
    m_pitch = 0.0f;
    m_yaw = 0.0f;
    if (active)
        return;
    if (IsBurstPlaying())
        m_burstStopPending = 1.0f;
    HideBarrelEffects();
    m_state &= ~(WEAPON_TRIGGER | WEAPON_FIRING);
    m_cycle = 0.0f;
}

void Weapon::SetAmmoMode(bool withBackup, bool fill)
{
    const WeaponDataInfo* data = GetWeaponData();
    const int magazine = data ? data->magazine : 0;
    const int backup = data ? data->backup : 0;
    SetStateBit(WEAPON_BACKUP_AMMO, withBackup);
    m_ammoCapacity = magazine + (withBackup ? backup : 0);
    if (fill)
        m_ammo = m_ammoCapacity;
    else if (!withBackup)
        m_ammo = std::min(m_ammo, magazine);
    if (m_rearmProgress > 0.0f)
        m_rearmProgress = GetAmmoFraction();
}

void Weapon::Rearm(float dt)
{
    if (m_rearmProgress == 0.0f) {
        // Nothing to fill into a weapon that holds no rounds.
        if (m_ammoCapacity <= 0)
            return;
        m_rearmProgress = GetAmmoFraction();
    }
    const WeaponDataInfo* data = GetWeaponData();
    const float minutes = m_itemTemplate ? m_itemTemplate->RearmTime : 0.0f;
    float rate = 0.0f;
    if (minutes > 0.0f) {
        float share = 1.0f;
        if ((m_state & WEAPON_BACKUP_AMMO) && data) {
            const int total = data->magazine + data->backup;
            share = total > 0 ? static_cast<float>(data->magazine) / static_cast<float>(total) : 1.0f;
        }
        rate = share / (minutes * 60.0f);
    }
    const float step = std::isfinite(dt) ? dt : 0.0f;
    m_rearmProgress += step * rate;
    m_ammo = static_cast<int>(static_cast<float>(m_ammoCapacity) * m_rearmProgress);
    if (m_rearmProgress >= 1.0f) {
        m_ammo = m_ammoCapacity;
        m_rearmProgress = 0.0f;
    }
}

void Weapon::Reset()
{
    m_cycle = 0.0f;
    StopFiring(false);
    HideStreams();
}

void Weapon::StopSounds()
{
    m_burstStopPending = 0.0f;
    if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
        sounds->EndSounds(static_cast<qlr::XSoundSource*>(this));
    // Their handles are gone with them.
    m_burstSound = qlr::SOUND_NOT_PLAYING;
    m_servoSound = qlr::SOUND_NOT_PLAYING;
}

// ---------------------------------------------------------------------------
// Streams

void Weapon::UpdateStreams()
{
    const float amount = FireTimeStep() * FireRate();
    GameEntity* holder = GetHolder();
    bool active = false;
    for (std::size_t i = 0; i < m_barrelCount; ++i) {
        ExcludeFromTraces();
        UpdateMuzzle();
        ExcludeFromTraces();
        auto* stream = dynamic_cast<Projectile*>(m_barrels[i].stream.Get());
        if (!stream)
            continue;
        stream->AdvanceStream(holder, amount);
        if (stream->IsActive())
            active = true;
    }
    if (!active)
        m_state &= ~WEAPON_STREAMING;
}

// ---------------------------------------------------------------------------
// Barrels: recoil, flashes, the burst effect and shell cases

void Weapon::AnimateBarrels()
{
    if (!(m_state & WEAPON_ACTIVE))
        return;
    const float step = FireTimeStep() * FireRate();
    bool recoiling = false;
    for (std::size_t i = 0; i < m_barrelCount; ++i)
        recoiling = recoiling || m_barrels[i].recoil > 0.0f;
    if (!recoiling)
        return;
    const std::uint32_t flags = m_weaponInfo ? m_weaponInfo->recoilFlags : 0;
    const bool turns = (flags & WeaponImpactInfo::RECOIL_ANGLE) != 0;
    const bool slides = (flags & WeaponImpactInfo::RECOIL_SLIDE) != 0;
    auto* instance = qlr::MeshObjectAnimatedInstance::SafeCast(GetInstance());
    for (std::size_t i = 0; i < m_barrelCount; ++i) {
        WeaponBarrel& barrel = m_barrels[i];
        const int bone = m_weaponInfo ? m_weaponInfo->GetBarrelBoneAnim(i) : -1;
        if ((turns || slides) && barrel.recoil > 0.0f && instance && bone >= 0) {
            const float r = barrel.recoil;
            const qlr::Vector3 angles(0.0f, 0.0f, turns ? r * m_weaponInfo->recoilAngle : 0.0f);
            const qlr::Vector3 slide(slides ? -r * r * m_weaponInfo->recoilSlide : 0.0f, 0.0f, 0.0f);
            instance->SetAdditionalLocalTransform(this, qlr::uint(bone), angles, slide, 1.0f);
        }
        barrel.recoil = std::max(barrel.recoil - step, 0.0f);
        if (!barrel.flash.Get())
            continue;
        const float flashSize = m_weaponInfo ? m_weaponInfo->flashSize : 0.0f;
        const float size = flashSize - flashSize * 0.5f * m_cycle;
        const float roll = NextFlashRoll();
        const int flashBone = m_weaponInfo ? m_weaponInfo->GetBarrelPivot(i) : -1;
        if (flashBone >= 0 && instance)
            instance->SetAdditionalLocalTransform(this, qlr::uint(flashBone), qlr::Vector3(0.0f, 0.0f, roll), FireZero,
                                                  turns ? 1.0f : size);
        if (turns || flashBone < 0)
            PlaceFlash(i, roll, size);
    }
}

void Weapon::PlaceFlash(std::size_t barrel, float roll, float size)
{
    auto* flash = dynamic_cast<GameEntity*>(m_barrels[barrel].flash.Get());
    if (!flash)
        return;
    flash->SetMatrix(FlashFrame(m_muzzle, UnitTowards(m_muzzle, m_aimPoint), roll, size));
    flash->Update();
}

void Weapon::ShowFlash(std::size_t index)
{
    if (index >= m_barrelCount)
        return;
    WeaponBarrel& barrel = m_barrels[index];
    if (!barrel.flash.Get()) {
        qlr::BaseWorld* world = GetWorld();
        qlr::EntityManager* manager = qlr::g_pEntityManager;
        if (!world || !manager)
            return;
        CurrentWorldScope scope(world);
        qlr::Entity* made = manager->CreateEntity(world, nullptr, qlr::CStr("NonInteractiveEntity"));
        auto* flash = dynamic_cast<GameEntity*>(made);
        if (!flash) {
            if (made)
                made->Delete();
            return;
        }
        const CComponentTemplate* model = m_weaponInfo->weaponRow->FlashRef;
        InteractiveSession* session = InteractiveSession::Get();
        if (qlr::VObject* object = session ? session->GetPreloadedModel(model, false) : nullptr) {
            flash->SetObject(object, nullptr);
            object->Release();
        }
        const float size = m_weaponInfo->flashSize;
        const int flashBone = m_weaponInfo->GetBarrelPivot(index);
        qlr::Matrix43 frame;
        frame.SetMatrix33(qlr::Matrix33::FromAngles(0.0f, 0.0f, 0.0f, size));
        if (flashBone >= 0) {
            frame.m[3] = FireZero;
            flash->SetMatrix(frame);
            AddChild(flash, qlr::uint(flashBone));
        } else {
            frame.m[3] = CoordToParent(m_weaponInfo->GetBarrelPosition(index));
            flash->SetMatrix(frame);
        }
        flash->Update();
        barrel.flash = qlr::EntityRef(flash);
    }
    if (auto* flash = dynamic_cast<GameEntity*>(barrel.flash.Get()))
        flash->SetVisible(true);
}

void Weapon::StartBurstEffect()
{
    qlr::Entity* effect = PerishEffects::StartOneShotParticle(
        m_weaponInfo->burstEffectId, FlashFrame(m_muzzle, UnitTowards(m_muzzle, m_aimPoint), 0.0f, 1.0f));
    if (effect)
        effect->SetFlags(BURST_STOP_FLAG);
}

void Weapon::EjectShell(std::size_t index)
{
    ImpactManager* impacts = GetImpactManager();
    if (!impacts || !m_weaponInfo || !m_weaponInfo->weaponRow)
        return;
    // The rings go with the world's pools, which a weapon may outlive: the
    // ring is looked up for each case, never kept from an earlier one.
    m_shellRing = impacts->FindShellRing(m_weaponInfo->weaponRow->DroppedShellRef->ID);
    if (!m_shellRing || index >= m_weaponInfo->barrels.size())
        return;
    const CWeaponBarrelTemplate* row = m_weaponInfo->barrels[index].row;
    if (!row)
        return;
    // The shell's offsets and velocities are in world units already.
    qlr::Matrix43 frame = GetWeaponFrame();
    const qlr::Vector3 local(row->ShellOX, row->ShellOY, row->ShellOZ);
    frame.m[3] = frame.m[3] + frame.m[0] * local.x + frame.m[1] * local.y + frame.m[2] * local.z;
    if (!impacts->IsInView(frame.m[3], SHELL_VIEW_RADIUS, SHELL_VIEW_DISTANCE))
        return;
    GameEntity* holder = GetHolder();
    const qlr::Vector3 carried = holder ? holder->GetVelocity() : FireZero;
    ShellRing(*m_shellRing).Place(frame, qlr::Vector3(row->ShellVX, row->ShellVY, row->ShellVZ), carried);
}

} // namespace game
