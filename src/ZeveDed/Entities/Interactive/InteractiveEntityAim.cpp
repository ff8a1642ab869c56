// The interactive entity's aim: the heads-up target of the local player's
// current unit with its three traces, the ballistic solution with its
// shared spread, the focus, the aim item and matrix, the map placement and
// the visibility and discovery of the entity.
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Interactive/EntityStyleInfo.h"
#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Items/Weapon.h"
#include "ZeveDed/Entities/EntityMarker.h"
#include "ZeveDed/Shell/GameSession.h"
#include "datalib/generated/TemplateRecords.h"
#include "math/qlr_random.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float TraceLength = 32000.0f;
// World units to metres.
constexpr float Metres = 0.03125f;
constexpr double SpreadRefresh = 1500.0;

// The ballistic spread every entity shares: its angle, radius and the
// world-clock time it was drawn.
struct BallisticSpread {
    bool drawn = false;
    float theta = 0.0f;
    float radius = 0.0f;
    double time = 0.0;
};

BallisticSpread& Spread()
{
    static BallisticSpread spread;
    return spread;
}

float Uniform(float low, float high)
{
    return low + (high - low) * qlr::NextRandomUnit();
}

qlr::Vector3 Normalised(const qlr::Vector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

// The frame an item aims along: a weapon's own, else the item entity's.
qlr::Matrix43 AimFrameOf(Item& item)
{
    if (auto* weapon = dynamic_cast<Weapon*>(&item))
        return weapon->GetWeaponFrame();
    return item.IGetMatrix();
}

} // namespace

// ---------------------------------------------------------------------------
// Aim items

Item* InteractiveEntity::GetUsableCurrentItem() const
{
    Item* item = m_rack ? m_rack->m_current : nullptr;
    return EquipmentRack::IsActive(item) ? item : nullptr;
}

Item* InteractiveEntity::GetUsableTypeOneItem() const
{
    Item* item = m_rack ? m_rack->m_typeOneItem : nullptr;
    return EquipmentRack::IsActive(item) ? item : nullptr;
}

Item* InteractiveEntity::GetUsableTypeTwoItem() const
{
    Item* item = m_rack ? m_rack->m_typeTwoItem : nullptr;
    return EquipmentRack::IsActive(item) ? item : nullptr;
}

void InteractiveEntity::SetAimItem(Item* item)
{
    m_aimItem.Set(item);
}

Item* InteractiveEntity::GetAimItem() const
{
    // Null once the item went.
    return m_aimItem.Get();
}

qlr::Matrix43 InteractiveEntity::GetAimMatrix() const
{
    // A weapon with rounds left aims along its own frame.
    auto* weapon = dynamic_cast<Weapon*>(GetUsableCurrentItem());
    if (weapon && weapon->GetAmmo() > 0)
        return weapon->GetWeaponFrame();
    return IGetMatrix();
}

bool InteractiveEntity::IsAimItemLocked() const
{
    // A homing weapon is locked while it holds a target that lives.
    const auto* weapon = dynamic_cast<const Weapon*>(GetUsableCurrentItem());
    return weapon && weapon->IsHoming() && weapon->GetTarget();
}

float InteractiveEntity::GetOverAim() const
{
    if (const auto* weapon = dynamic_cast<const Weapon*>(m_rack ? m_rack->m_typeOneItem : nullptr))
        return weapon->GetOverAim();
    return m_style && m_style->row ? m_style->row->OverAim : 0.0f;
}

void InteractiveEntity::AimHeldItem(Item& item, const qlr::Vector3& target, InteractiveEntity* entity)
{
    EntityAI* ai = entity ? entity->GetAI() : nullptr;
    item.SetTarget(ai, target);
    const qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    item.AimAt(target, GetHeading(), world ? float(world->GetTimeSlice()) : 0.0f, false);
}

bool InteractiveEntity::IsSelectedUnit() const
{
    InteractiveSession* session = InteractiveSession::Get();
    return session && session->GetLocalCurrentUnit() == this;
}

void InteractiveEntity::ResumeControl()
{
    if (!IsSelectedUnit())
        return;
    Update();
    if (InteractiveSession* session = InteractiveSession::Get())
        session->FollowWithCamera(this);
}

// ---------------------------------------------------------------------------
// The heads-up target

void InteractiveEntity::UpdateHUDTarget()
{
    InteractiveSession* session = InteractiveSession::Get();
    if (!session || !IsSelectedUnit())
        return;
    Item* aimItem = GetUsableCurrentItem();
    if (!aimItem)
        aimItem = GetUsableTypeOneItem();
    if (!aimItem)
        aimItem = GetUsableTypeTwoItem();
    SetAimItem(aimItem);
    ResumeControl();

    const bool fromBody = AimsFromBody();
    const qlr::Matrix43 source = aimItem ? AimFrameOf(*aimItem) : IGetMatrix();
    GameEntity* camera = session->GetControlledEntity();
    const qlr::Matrix43 view = camera ? camera->IGetMatrix() : IGetMatrix();
    const qlr::Vector3 eye = fromBody ? source.m[3] : view.m[3];
    qlr::Vector3 u = fromBody ? source.m[0] : qlr::Vector3(view.m[0].x, view.m[0].y, -view.m[0].z);
    u = Normalised(u);

    float lock = session->GetAimLockStrength();
    const float start = IsCharacter() ? 8.0f : 64.0f;
    UnitOwner* side = m_owner ? m_owner->GetPlayer() : nullptr;
    GameEntity* lockTarget = session->GetLockTarget(side);

    InteractiveSession::AimHit first;
    qlr::Vector3 aimPoint = eye + u * TraceLength;
    float range = TraceLength;
    if (session->TraceAim(eye + u * start, eye + u * TraceLength, this, nullptr, first)) {
        if (!first.entity || first.entity != lockTarget)
            lock = 0.0f;
        aimPoint = first.position;
        range = (aimPoint - view.m[3]).Length();
    } else {
        lock = 0.0f;
    }
    const float slice = GetWorld() ? float(GetWorld()->GetTimeSlice()) : 0.0f;
    if (lock > 0.0f || session->IsHUDLockMode() || lockTarget)
        session->ShowHUDLock(lockTarget, lock, slice, aimPoint, aimItem);
    else
        session->ShowHUDRange(range);

    const auto* aimWeapon = dynamic_cast<const Weapon*>(aimItem);
    const qlr::Vector3 muzzle = aimWeapon ? aimWeapon->GetMuzzlePoint() : eye;
    InteractiveSession::AimHit third;
    const bool hit = session->TraceAim(eye + u * start, eye + u * TraceLength, this, aimItem, third);

    s_nearTargetFactor = 1.0f;
    if (!m_rack)
        return;
    qlr::Vector3 target = eye + u * TraceLength;
    InteractiveEntity* aimEntity = nullptr;
    if (hit) {
        const float threshold = IsCharacter() ? 64.0f : 320.0f;
        const float toHit = (eye - third.position).LengthSquared();
        if (threshold * threshold + (eye - muzzle).LengthSquared() > toHit)
            target = muzzle + u * TraceLength;
        else
            target = third.position + u * 16.0f;
        const float distance = std::min(std::sqrt(toHit), 80.0f);
        s_nearTargetFactor = distance < 40.0f ? 0.0f : (distance - 40.0f) / 40.0f;
        auto* entity = dynamic_cast<InteractiveEntity*>(third.entity);
        if (entity && entity->IsValidTarget())
            aimEntity = entity;
    }
    const bool mayAim = !(m_owner && (m_owner->GetFlags() & 128)) || PassesRemoteAim();
    if (IsAlive() && mayAim) {
        if (AimsAllItems()) {
            for (Item* item : m_rack->GetItems())
                AimHeldItem(*item, target, aimEntity);
        } else if (Item* current = m_rack->m_current) {
            AimHeldItem(*current, target, aimEntity);
        }
    }
    m_rack->m_flags &= std::uint8_t(~EquipmentRack::RefreshPending);
}

// ---------------------------------------------------------------------------
// The ballistic solution

void InteractiveEntity::ResetBallisticSpread()
{
    Spread() = BallisticSpread();
}

float InteractiveEntity::ComputeBallisticAim(qlr::Vector3& target, const qlr::Vector3& muzzle,
                                             const qlr::Vector3& reference, float gravityScale, float speed,
                                             float spread)
{
    const float g = gravityScale * 9.81f;
    const float d = (reference - target).Length();
    const qlr::BaseWorld* world = GetWorld() ? GetWorld() : qlr::BaseWorld::Current();
    const double now = world ? world->GetTime() : 0.0;
    BallisticSpread& shared = Spread();
    if (!shared.drawn || std::fabs(now - shared.time) > SpreadRefresh) {
        const float least = spread * s_minBallisticSpread;
        shared.theta = Uniform(0.0f, 2.0f * Pi);
        shared.radius = (d / 3200.0f) * (Uniform(0.0f, spread - least) + least);
        shared.time = now;
        shared.drawn = true;
    }
    const qlr::Vector3 shifted =
        target + qlr::Vector3(std::cos(shared.theta), std::sin(shared.theta), 0.0f) * (shared.radius * 32.0f);
    const float dx = shifted.x - reference.x;
    const float dy = shifted.y - reference.y;
    const float x = std::sqrt(dx * dx + dy * dy) * Metres;
    const float y = (shifted.z - reference.z) * Metres;
    const float v2 = speed * speed;
    const float e = v2 * v2 - g * (g * x * x + 2.0f * y * v2);
    float angle = 45.0f * Pi / 180.0f;
    // Out of reach (e < 0) or without a horizontal distance there is no
    // solution: the 45-degree shot.
    if (e >= 0.0f && g * x != 0.0f) {
        const float root = std::sqrt(e);
        const float a1 = std::atan((v2 + root) / (g * x));
        const float a2 = std::atan((v2 - root) / (g * x));
        if (std::isfinite(a1) && std::isfinite(a2))
            angle = HighBallisticEnabled() ? std::max(a1, a2) : std::min(a1, a2);
    }
    qlr::Vector3 w = Normalised(target - muzzle);
    w.z = std::sin(angle);
    w = Normalised(w);
    target = muzzle + w * 640.0f;
    return angle * 180.0f / Pi;
}

// ---------------------------------------------------------------------------
// Focus

bool InteractiveEntity::FocusZooms(InteractiveSession* session, float& zoom, float& previous) const
{
    // No item zooms the camera: the focus goes back to the camera's own.
    zoom = 0.0f;
    previous = 0.0f;
    return session && session->GetCameraZoom(previous);
}

void InteractiveEntity::FocusOn(bool on)
{
    InteractiveSession* session = InteractiveSession::Get();
    float zoom = 0.0f;
    float previous = 0.0f;
    if (!FocusZooms(session, zoom, previous))
        return;
    session->SetCameraZoom(on ? zoom : 0.0f, zoom);
    GameSession* game = GetGame();
    if (IsSelectedUnit() && on && zoom == previous && game)
        game->OnGameEvent("unit_focus");
}

void InteractiveEntity::ToggleFocus(bool raiseEvent)
{
    InteractiveSession* session = InteractiveSession::Get();
    float zoom = 0.0f;
    float previous = 0.0f;
    if (!FocusZooms(session, zoom, previous))
        return;
    const float next = previous == zoom ? 0.0f : zoom;
    session->SetCameraZoom(next, zoom);
    GameSession* game = GetGame();
    if (IsSelectedUnit() && raiseEvent && next != previous && game)
        game->OnGameEvent("unit_focus");
}

// ---------------------------------------------------------------------------
// Map placement, visibility and discovery

void InteractiveEntity::SetMatrixFromMap(const qlr::Matrix43& map)
{
    InteractiveSession* session = InteractiveSession::Get();
    const qlr::Vector3 origin = session ? session->GetMapOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
    const float scale = session ? session->GetMapToWorldScale() : 1.0f;
    const qlr::Vector3 offset = map.m[3] - origin;
    // The map's orientation at scale 1: its axes normalised.
    qlr::Matrix43 matrix(true);
    for (int axis = 0; axis < 3; ++axis)
        matrix.m[axis] = Normalised(map.m[axis]);
    matrix.m[3] = qlr::Vector3(offset.x * scale, offset.y * scale, GetMapHeight());
    SetMatrix(matrix);
}

bool InteractiveEntity::VisibleOnMap() const
{
    return m_radarMarker && (m_radarMarker->GetFlags() & EntityMarker::SIGHTED);
}

bool InteractiveEntity::VisibleOnRadar() const
{
    return m_radarMarker && (m_radarMarker->GetFlags() & EntityMarker::RADAR_ICON);
}

bool InteractiveEntity::VisibleOnHUD() const
{
    return m_radarMarker && (m_radarMarker->GetFlags() & EntityMarker::IN_RANGE) && m_radarMarker->IsImageShown();
}

bool InteractiveEntity::WasDiscovered() const
{
    return m_radarMarker && (m_radarMarker->GetFlags() & EntityMarker::SIGHTED_BEFORE);
}

bool InteractiveEntity::IsIndoor() const
{
    InteractiveSession* session = InteractiveSession::Get();
    return session && session->GetOutdoorLight() < 0.01f;
}

void InteractiveEntity::Discover()
{
    InteractiveSession* session = InteractiveSession::Get();
    if (!session)
        return;
    session->OnDiscovered(this);
    const CExquisiteDefTemplate* def = m_style ? m_style->exquisiteDef : nullptr;
    if (def && def->ID >= 0 && def->RememberDiscovery && GetID() != qlr::uint(-1))
        session->AddDiscoveredId(int(GetID()));
}

} // namespace game

namespace game {

// ---------------------------------------------------------------------------
// What the AI's sensors and lines of sight ask of the unit

float InteractiveEntity::GetAISightRange()
{
    // The style's telemetry is in map units.
    const float style = m_style && m_style->row ? m_style->row->Telemetry * 32.0f : 0.0f;
    return std::max({GetTelemetryRange(), GetWeaponRange(), std::isfinite(style) ? style : 0.0f});
}

void InteractiveEntity::AddCollisionException(ReferenceAnchor* entity)
{
    if (!entity)
        return;
    // Links of entities that went are dropped as the list grows.
    std::erase_if(m_collisionExceptions, [](const auto& link) { return !*link; });
    for (const auto& link : m_collisionExceptions)
        if (link->Get() == entity)
            return;
    auto link = std::make_unique<TrackingRef<ReferenceAnchor>>();
    link->Set(entity);
    m_collisionExceptions.push_back(std::move(link));
}

void InteractiveEntity::RemoveCollisionException(const ReferenceAnchor* entity)
{
    std::erase_if(m_collisionExceptions, [&](const auto& link) { return !*link || link->Get() == entity; });
}

bool InteractiveEntity::IsCollisionException(const qlr::Entity* entity) const
{
    const auto* anchor = dynamic_cast<const ReferenceAnchor*>(entity);
    if (!anchor)
        return false;
    for (const auto& link : m_collisionExceptions)
        if (*link && link->Get() == anchor)
            return true;
    return false;
}

} // namespace game
