#include "ZeveDed/Entities/Interactive/Units/CargoHook.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Items/RizirHook.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "datalib/generated/TemplateRecords.h"
#include "physics/qlr_bulletworld.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// The Roridu's template list: only a Roridu raises the grab event.
constexpr int RoriduList = 1;

InteractiveEntity* AsInteractive(GameEntity* entity)
{
    return entity && entity->IsInteractiveEntity() ? static_cast<InteractiveEntity*>(entity) : nullptr;
}

const CCargoTemplate* RowOf(GameEntity* entity)
{
    const CCargoTemplate* row = entity ? entity->GetCargoTemplate() : nullptr;
    return row && row->ID != -1 ? row : nullptr;
}

bool IsRoridu(InteractiveEntity* entity)
{
    return entity && entity->GetTemplateListId() == RoriduList;
}

qlr::BulletWorld* PhysicsOf(GameEntity* entity)
{
    qlr::BaseWorld* world = entity ? entity->GetWorld() : nullptr;
    return world ? dynamic_cast<qlr::BulletWorld*>(world->GetPhysics()) : nullptr;
}

} // namespace

CargoHook::CargoHook(Rizir* rizir) : m_rizir(rizir), m_cargo(this) {}

CargoHook::~CargoHook()
{
    DestroyJoint();
}

void CargoHook::CargoLink::OnAnchorReset(ReferenceAnchor* anchor)
{
    // The held cargo is being deleted: it leaves the hook first.
    auto* cargo = static_cast<InteractiveEntity*>(anchor);
    m_hook->Detach(cargo);
    m_hook->m_rizir->SetCargoAttached(false);
    if (RizirHook* hook = m_hook->m_rizir->GetHookItem())
        hook->Attach(nullptr, false);
}

const CCargoTemplate* CargoHook::GetCargoTemplate() const
{
    return RowOf(m_cargo.Get());
}

float CargoHook::GetSlowDown() const
{
    const CCargoTemplate* row = GetCargoTemplate();
    return row && std::isfinite(row->SlowDown) ? row->SlowDown : 1.0f;
}

void CargoHook::GrabCargoInstant(GameEntity* entity)
{
    m_grabTarget.Reset();
    if (!entity)
        return;
    const CCargoTemplate* row = RowOf(entity);
    if (!row) {
        qlr::LogSeamF(3, "!!! Trying to grab cargo without \"%s\" CargoTemplate in DB",
                      m_rizir->GetSourceName().cstr());
        return;
    }
    InteractiveEntity* cargo = AsInteractive(entity);
    if (!cargo || !cargo->CanBeHooked(m_rizir->GetPlayer(), true))
        return;
    if (!m_rizir->IsSaveLoading() && cargo->IsCargo())
        return;
    // A cargo held before goes off the hook first.
    if (m_cargo.Get() && m_cargo.Get() != cargo)
        ReleaseCargo();
    m_cargo.Set(cargo);
    MakeJoint(cargo, *row);
    m_rizir->SetCargoAreaTimer(0.0f);
    if (RizirHook* hook = m_rizir->GetHookItem())
        hook->Attach(cargo, true);
    m_rizir->SetCargoAttached(true);
}

void CargoHook::ReleaseCargo()
{
    if (InteractiveEntity* cargo = m_cargo.Get()) {
        Detach(cargo);
        if (RizirHook* hook = m_rizir->GetHookItem())
            hook->Attach(nullptr, false);
    }
    m_rizir->SetCargoAttached(false);
}

void CargoHook::ToggleCargoHook()
{
    if (m_rizir->IsWreck())
        return;
    if (m_cargo.Get()) {
        ReleaseCargo();
        return;
    }
    if (InteractiveEntity* target = m_grabTarget.Get()) {
        const RizirHook* hook = m_rizir->GetHookItem();
        if (hook && hook->IsHookSteady())
            GrabCargoInstant(target);
    }
}

void CargoHook::MakeJoint(InteractiveEntity* cargo, const CCargoTemplate& row)
{
    cargo->OnHooked(m_rizir);
    qlr::PhysicsController* body = cargo->GetPhysics();
    qlr::PhysicsController* own = m_rizir->GetPhysics();
    if (body) {
        m_savedMass = body->GetMass();
        // A weight of 0 would pin the cargo in the world: it keeps its own.
        if (row.Weight > 0.0f && std::isfinite(row.Weight))
            body->SetMass(row.Weight);
    }
    qlr::BulletWorld* physics = PhysicsOf(m_rizir);
    if (!physics || !body || !own)
        return;
    DestroyJoint();
    qlr::Matrix43 frameA(true);
    frameA.m[3] = qlr::Vector3(0.0f, 0.0f, row.CargoZ);
    qlr::Matrix43 frameB(true);
    frameB.m[3] = qlr::Vector3(0.0f, 0.0f, row.CarrierZ);
    m_joint = physics->Create6DOFSpringJoint(own, body, frameA, frameB, true);
    if (!m_joint.constraint())
        return;
    const qlr::Vector3 linear(row.LinX, row.LinY, row.LinZ);
    const qlr::Vector3 angular(row.AngX, row.AngY, row.AngZ);
    m_joint.SetLinearLowerLimit(linear * -1.0f);
    m_joint.SetLinearUpperLimit(linear);
    m_joint.SetAngularLowerLimit(angular * -1.0f);
    m_joint.SetAngularUpperLimit(angular);
    for (int axis = 0; axis < 6; ++axis)
        m_joint.EnableSpring(axis, true);
    for (int axis = 3; axis < 6; ++axis) {
        m_joint.SetStiffness(axis, row.Stiffness * StiffnessScale);
        m_joint.SetDamping(axis, row.Damping);
    }
}

void CargoHook::DestroyJoint()
{
    if (!m_joint.constraint())
        return;
    // The world may have taken the joint with a body that went.
    qlr::BulletWorld* physics = PhysicsOf(m_rizir);
    if (physics && physics->IsJoint(m_joint))
        physics->DestroyJoint(m_joint);
    m_joint = qlr::Physics6DofSpringJoint();
}

void CargoHook::Detach(InteractiveEntity* cargo)
{
    // A cargo without a body still leaves the hook whole: joint, link and
    // the cargo's notice.
    if (qlr::PhysicsController* body = cargo->GetPhysics()) {
        if (m_savedMass > 0.0f)
            body->SetMass(m_savedMass);
        DestroyJoint();
        body->SetAngularVelocity(qlr::Vector3(0.0f, 0.0f, 0.0f));
    } else {
        DestroyJoint();
    }
    if (m_cargo.Get() == cargo)
        m_cargo.Reset();
    cargo->OnUnhooked();
}

InteractiveEntity* CargoHook::FindCargoCandidate()
{
    qlr::BaseWorld* world = m_rizir->GetWorld();
    if (!world)
        return nullptr;
    const qlr::Vector3 origin = m_rizir->GetOrigin();
    std::vector<std::pair<float, InteractiveEntity*>> near;
    for (qlr::Entity* e = world->GetNextEntity(nullptr, nullptr); e; e = world->GetNextEntity(e, nullptr)) {
        auto* entity = dynamic_cast<InteractiveEntity*>(e);
        if (!entity || entity == m_rizir)
            continue;
        const float d2 = (entity->GetOrigin() - origin).LengthSquared();
        if (d2 <= SearchRadius * SearchRadius)
            near.push_back({d2, entity});
    }
    std::sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (near.size() > std::size_t(SearchLimit))
        near.resize(SearchLimit);
    InteractiveEntity* best = nullptr;
    float bestD2 = 0.0f;
    for (const auto& [d2, entity] : near) {
        const CCargoTemplate* row = RowOf(entity);
        if (!row || !entity->CanBeHooked(m_rizir->GetPlayer(), false))
            continue;
        if (d2 <= row->GrabCheck * row->GrabCheck && (!best || d2 < bestD2)) {
            best = entity;
            bestD2 = d2;
        }
    }
    return best;
}

void CargoHook::WatchCargoArea(float dt)
{
    float timer = m_rizir->GetCargoAreaTimer();
    InteractiveEntity* cargo = m_cargo.Get();
    if (timer == 0.0f) {
        if (cargo)
            m_rizir->RaiseCargoEvent("OnCanReleaseCargo", cargo);
        else if (IsRoridu(m_grabTarget.Get()))
            m_rizir->RaiseCargoEvent("OnCanGrabCargo", m_grabTarget.Get());
    }
    const bool searching = m_rizir->IsCargoSearchAllowed();
    if (!cargo && searching) {
        InteractiveEntity* candidate = FindCargoCandidate();
        const CCargoTemplate* row = RowOf(candidate);
        if (candidate && (!row || candidate->IsCargo()))
            candidate = nullptr;
        if (candidate) {
            const float d2 = (candidate->GetOrigin() - m_rizir->GetOrigin()).LengthSquared();
            if (d2 > row->GrabDistance * row->GrabDistance)
                candidate = nullptr;
        }
        m_grabTarget.Set(candidate);
        if (timer == 0.0f && IsRoridu(candidate)) {
            m_rizir->RaiseCargoEvent("OnCanGrabCargo", candidate);
        } else if (timer > 0.0f && !candidate) {
            // The Rizir has left the cargo area.
            m_rizir->RaiseCargoEvent("OnLeftCargoArea", nullptr);
            timer = 0.0f;
            m_rizir->SetCargoAreaTimer(0.0f);
        }
    }
    if (!m_grabTarget.Get())
        return;
    if (!searching)
        m_grabTarget.Reset();
    timer += dt;
    if (timer > AreaPeriod)
        timer = 0.0f;
    m_rizir->SetCargoAreaTimer(timer);
}

void CargoHook::Write(qlr::SerializeOutputAdapter& out) const
{
    out.WriteFloat(m_savedMass);
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(m_cargo.Get()));
    out.WriteReference(qlr::Entity::INSTANCE_TAG, static_cast<qlr::Instance*>(m_grabTarget.Get()));
}

bool CargoHook::Read(qlr::SerializeInputAdapter& in, Saved& saved)
{
    saved.mass = in.ReadFloat();
    saved.cargo = in.ReadReference(qlr::Entity::INSTANCE_TAG);
    in.ReadReference(qlr::Entity::INSTANCE_TAG);
    return !in.HasReadError() && std::isfinite(saved.mass) && saved.mass >= 0.0f;
}

void CargoHook::Take(const Saved& saved)
{
    auto* cargo = static_cast<qlr::Instance*>(saved.cargo);
    m_savedMass = saved.mass;
    // The joint is made again when the Rizir is enabled.
    m_cargo.Set(cargo ? dynamic_cast<InteractiveEntity*>(cargo) : nullptr);
    m_grabTarget.Reset();
}

} // namespace game
