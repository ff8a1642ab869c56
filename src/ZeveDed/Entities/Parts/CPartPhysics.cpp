// The part's body: how it is made and removed, the impulses it takes, the
// fall when something heavy hits it, its contacts (sounds, surface effects,
// wake, script event, contact damage), the water line and the cargo link.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/Impacts/PerishEffects.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Impacts/ImpactManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "common/qlr_assert.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "datalib/generated/TemplateRecords.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_brush.h"
#include "world/qlr_entitysource.h"

namespace game {

namespace {

// The layers a part's body goes into.
constexpr std::uint32_t kPartLayerPlaced = 4u;
constexpr std::uint32_t kPartLayerLoose = 0x400u;
constexpr std::uint32_t kPartLayerShell = 0x800u;
constexpr std::uint32_t kPartLayerFence = 0x40000u;
// The trace under a contact: entities and world, solid entities only.
constexpr std::uint32_t kContactTraceFlags = 0x170u;
// The water line's hysteresis: under at 0, out again at 16.
constexpr float kWaterIn = 0.0f;
constexpr float kWaterOut = 16.0f;

qlr::PhysicsWorld* PhysicsOf(const qlr::Entity* entity)
{
    qlr::BaseWorld* world = entity ? entity->GetWorld() : nullptr;
    return world ? world->GetPhysics() : nullptr;
}

class PartFallCall : public qlr::ActionBase {
public:
    PartFallCall(CPart* part, const qlr::Vector3& velocity) : m_part(part), m_velocity(velocity) {}
    void Call() override { m_part->Fall(m_velocity); }

private:
    CPart* m_part;
    qlr::Vector3 m_velocity;
};

// Attached: the parent the source names is a scripted entity of the world
// (outside edit mode); the game entity's link has marked such a part.
bool IsAttachedToScripted(const CPart* part, const qlr::EntitySource* source)
{
    qlr::BaseWorld* world = part->GetWorld();
    if (!world || world->IsEditMode() || !source->GetParentID())
        return false;
    const auto* parent = dynamic_cast<GameEntity*>(world->FindEntityByID(source->GetParentID()));
    const qlr::Class* cls = parent && parent != part ? parent->GetClass() : nullptr;
    return cls && cls->IsInherited("ScriptedEntity");
}

} // namespace

float CPart::RandomBelow(float max)
{
    return max * static_cast<float>(RandomValue()) / 32768.0f;
}

// ---------------------------------------------------------------------------
// Bodies

void CPart::CreatePhysicsBody(float mass, bool active, std::uint32_t layer)
{
    DestroyPhysics();
    qlr::PhysicsWorld* physics = PhysicsOf(this);
    if (!physics)
        return;
    if (m_perish && m_perish->Fence)
        layer = kPartLayerFence;
    const bool dynamic = (m_flags & EPART_DYNAMIC) != 0;
    qlr::PhysicsController* body = nullptr;
    if (dynamic) {
        body = physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), mass, layer);
        if (body)
            SetFlags(qlr::TFL_ACTIVE);
    } else {
        body = physics->CreateStaticBody(this, layer);
    }
    // A model without physics geometry stands as a box of its bounds.
    const qlr::VObject* model = GetVObject();
    if (!body && GetInstance() && model) {
        const qlr::AAB bounds = model->GetBoundingBox();
        qlr::PhysicsManager* manager = physics->GetManager();
        qlr::PhysicsGeomDef def;
        def.geometry = physics->CreateBoxGeom(bounds.max - bounds.min);
        def.material = manager ? manager->FindMaterial("material/default") : nullptr;
        if (def.geometry) {
            if (dynamic) {
                def.transform.m[3] = (bounds.min + bounds.max) * 0.5f;
                body = physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), &def, 1, mass, layer);
            } else {
                body = physics->CreateStaticBody(this, &def, 1, layer);
            }
            if (!body || !def.material) // without a material the body does not take it
                physics->DestroyGeom(def.geometry);
        }
    }
    if (!body)
        return;
    m_bodyLayer = layer;
    body->SetActive(mass != 0.0f && active ? qlr::AS_ACTIVATE : qlr::AS_DEACTIVATE);
}

void CPart::DestroyPhysics()
{
    m_flags &= ~EPART_REMOVEBODY;
    qlr::PhysicsWorld* physics = PhysicsOf(this);
    if (physics && GetPhysics())
        physics->DestroyBody(this);
}

void CPart::CreateDampedBody(GameEntity* entity, float mass)
{
    GameEntity* target = entity ? entity : this;
    DestroyPhysics();
    qlr::PhysicsWorld* physics = PhysicsOf(target);
    if (!physics)
        return;
    if (target != this && target->GetPhysics())
        physics->DestroyBody(target);
    qlr::PhysicsController* body =
        physics->CreateDynamicBody(target, qlr::Vector3(0.0f, 1.0f, 0.0f), mass, kPartLayerShell);
    if (!body)
        return;
    if (target == this)
        m_bodyLayer = kPartLayerShell;
    body->SetActive(qlr::AS_ACTIVATE);
    body->SetDamping(0.25f, 6.0f);
}

void CPart::KnockOff(const qlr::Vector3&)
{
    m_flags |= EPART_DYNAMIC;
    CreatePhysicsBody(100.0f + RandomBelow(25.0f), true, kPartLayerLoose);
    if (m_component && !m_soundSet)
        LoadSoundSet();
    qlr::PhysicsController* body = GetPhysics();
    if (body && body->IsDynamic()) {
        m_flags |= EPART_CONTACTSOUNDS;
        SetEventMask(qlr::EV_CONTACT);
    }
}

void CPart::SetUpPhysicsFromSource(const qlr::EntitySource* source)
{
    if (!source)
        return;
    const bool attached = IsAttachedToScripted(this, source);
    if (m_flags & EPART_WEIGHT) {
        m_weight = m_component ? static_cast<float>(m_component->Weigth)
                               : source->GetFloatDef(qlr::CStr("weight"), 0.0f);
        if (!attached && GetInstance()) {
            CreatePhysicsBody(m_weight, false, kPartLayerPlaced);
            if (m_flags & EPART_CONTACTEVENT)
                SetEventMask(qlr::EV_CONTACT);
        }
    }
    if (!attached && GetInstance())
        SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    Update();
}

// ---------------------------------------------------------------------------
// Impulses

void CPart::ApplyImpulse(const qlr::Vector3& impulse)
{
    qlr::PhysicsController* body = GetPhysics();
    if (!body)
        return;
    qlr::Vector3 v = impulse;
    if (m_flags & EPART_FLATIMPULSE)
        v.z = 0.0f;
    QLR_DEBUG_ASSERT(IsFinite(v));
    body->ApplyImpulse(v);
}

void CPart::ApplyImpulseAndSpin(const qlr::Vector3& direction, float spin)
{
    qlr::PhysicsController* body = GetPhysics();
    if (!body)
        return;
    const qlr::Vector3 impulse = direction * (body->GetMass() * 100.0f);
    QLR_DEBUG_ASSERT(IsFinite(impulse));
    body->ApplyImpulse(impulse);
    if (spin != 0.0f)
        body->ApplyTorque(qlr::Vector3(0.0f, 0.0f, 500.0f + RandomBelow(500.0f)));
}

void CPart::ApplyRandomTorque()
{
    qlr::PhysicsController* body = GetPhysics();
    if (!body)
        return;
    const float x = 1000.0f + RandomBelow(1000.0f);
    const float y = 1000.0f + RandomBelow(1000.0f);
    const float z = 1000.0f + RandomBelow(1000.0f);
    body->ApplyTorque(qlr::Vector3(x, y, z) * body->GetMass());
}

// ---------------------------------------------------------------------------
// Falls

void CPart::ScheduleFall(const qlr::Vector3& velocity)
{
    if (!(m_flags & EPART_FALLS))
        return;
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        qlr::LogSeamF(3, "!!! Fall of %s: no game runs deferred calls", GetSourceName().cstr());
        return;
    }
    // Shares the key of destroy and perish, exclusive.
    queue->AddCall(new PartFallCall(this, velocity), static_cast<GameEntity*>(this), true);
}

void CPart::Fall(const qlr::Vector3& velocity)
{
    if (!(m_flags & EPART_FALLS))
        return;
    DestroyPhysics();
    m_flags |= EPART_DYNAMIC;
    CreatePhysicsBody(m_weight != 0.0f ? m_weight : 100.0f, true, kPartLayerPlaced);
    // Horizontal and of unit length; a velocity straight up or down (or
    // none) has no horizontal direction and leaves the body at rest.
    qlr::Vector3 v(velocity.x, velocity.y, 0.0f);
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    v = length > 0.0f && std::isfinite(length) ? v * (1.0f / length) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    QLR_DEBUG_ASSERT(IsFinite(v));
    if (qlr::PhysicsController* body = GetPhysics())
        body->SetVelocity(v);
    m_flags &= ~EPART_FALLS;
    m_flags |= EPART_DYNAMIC | EPART_FLATIMPULSE;
    ClearEventMask(qlr::EV_CONTACT);
    SetFlags(qlr::TFL_ACTIVE);
    if (m_soundSet) {
        if (ImpactManager* impacts = GetImpactManager())
            impacts->PlayNamedSound(m_soundSet, "onfall", GetOrigin());
    }
}

// ---------------------------------------------------------------------------
// Contacts

void CPart::EOnContact(qlr::Entity* other, const qlr::Contact* contact)
{
    if (!contact)
        return;
    qlr::Vector3 before(0.0f, 0.0f, 0.0f);
    qlr::Vector3 after(0.0f, 0.0f, 0.0f);
    contact->GetRelativeVelocityBefore(before);
    contact->GetRelativeVelocityAfter(after);
    // 1. Something heavy enough knocks a falling part over.
    if ((m_flags & EPART_FALLS) && !(m_flags & EPART_DYNAMIC)) {
        qlr::PhysicsController* otherBody = other ? other->GetPhysics() : nullptr;
        if (!otherBody || otherBody->GetMass() >= m_weight)
            ScheduleFall(after);
    }
    // 2. The script hears of it next frame.
    if (m_flags & EPART_CONTACTEVENT)
        m_flags |= EPART_CONTACTPENDING;
    // 3. Wake.
    const qlr::EngineService* engine = qlr::GetEngineService();
    const float t = engine ? static_cast<float>(engine->GetTime() * 0.001) : 0.0f;
    if ((m_flags & EPART_CONTACTEVENT) || t >= m_nextContactTime || (m_expireTime <= 0.0f && GetHealth() > 0.0f)) {
        SetEventMask(qlr::EV_FRAME);
        SetFlags(qlr::TFL_ACTIVE);
        m_wakeTime = 5.0f;
    }
    // 4. Within the cool-down nothing sounds.
    if (t < m_nextContactTime)
        return;
    // 5. The strength of the blow, by the body's mass class.
    qlr::PhysicsController* body = GetPhysics();
    const ContactSound sound = ContactSoundOf(body ? body->GetMass() : 0.0f, before.Length() - after.Length());
    m_nextContactTime = t + sound.coolDown;
    // 6. The sound and the surface effect of what lies under the contact.
    if (m_soundSet && sound.strength > 0.1f) {
        const float volume = sound.volume;
        const int surface = TraceContactSurface(*contact);
        if (surface >= 0) {
            if (ImpactManager* impacts = GetImpactManager())
                impacts->PlayImpactSound(m_soundSet, surface, GetOrigin(), volume);
            const CImpactTemplate* impact = m_component ? m_component->ImpactRef : nullptr;
            PerishEffects::SpawnSurfaceEffect(this, impact ? impact->ID : -1, surface, contact->m_Position);
        }
    }
    // 7. Parts that take damage from every contact.
    if (m_flags & EPART_ACCEPTCONTACT)
        Damage(0.25f);
}

CPart::ContactSound CPart::ContactSoundOf(float mass, float speedDrop)
{
    float p = std::isfinite(speedDrop) ? std::clamp(std::fabs(speedDrop), 0.0f, 20.0f) / 20.0f : 0.0f;
    float q = 1.0f;
    float coolDown = 0.0f;
    if (mass <= 25.0f) {
        p = p * p;
        q = 0.1f;
        coolDown = 0.44f;
    } else if (mass <= 100.0f) {
        p = p * p;
        q = 0.2f;
        coolDown = 0.66f;
    } else {
        q = 0.5f;
        coolDown = 1.22f;
    }
    return ContactSound{p, (1.0f - q) * p + q, coolDown};
}

int CPart::TraceContactSurface(const qlr::Contact& contact) const
{
    qlr::BaseWorld* world = GetWorld();
    if (!world)
        return -1;
    qlr::MTrace trace;
    trace.entity = const_cast<CPart*>(this);
    trace.flags = kContactTraceFlags;
    trace.entityMask = qlr::TFL_SOLID;
    trace.value = 4u;
    const qlr::Vector3 from = contact.m_Position + contact.m_Normal;
    const qlr::Vector3 to = contact.m_Position - contact.m_Normal * 32.0f;
    if (!world->TraceMove(nullptr, from, to, &trace))
        return -1;
    return static_cast<int>(trace.surfaceFlags >> 24);
}

// ---------------------------------------------------------------------------
// The water line

void CPart::UpdateWaterLine()
{
    qlr::BaseWorld* world = GetWorld();
    if (world && IsRendered(world->GetFrameCount()))
        UpdateBBox();
    const qlr::AAB box = ComputeBoundBox();
    const float b = box.min.z;
    if (!world || !world->GetWaterSurfaceRenderer())
        return;
    const bool submerged = (m_flags & EPART_SUBMERGED) != 0;
    const bool entering = !submerged && b <= kWaterIn;
    const bool leaving = submerged && b >= kWaterOut;
    if (!entering && !leaving)
        return;
    if (m_perish)
        PerishEffects::EnterWater(this, qlr::Vector3((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, 0.0f),
                                  true);
    m_waterHeight = b;
    if (entering) {
        m_flags |= EPART_SUBMERGED;
        if (m_flags & EPART_BURNING)
            StopFire();
    } else {
        m_flags &= ~EPART_SUBMERGED;
    }
}

// ---------------------------------------------------------------------------
// Cargo

void CPart::SetCargoHolder(GameEntity* holder)
{
    m_cargoHolder.Set(dynamic_cast<ReferenceAnchor*>(holder));
}

void CPart::ClearCargoHolder()
{
    m_cargoHolder.Reset();
}

bool CPart::CanBeCargo()
{
    qlr::PhysicsController* body = GetPhysics();
    if (!body || !body->IsDynamic() || !(m_flags & EPART_CARGO))
        return false;
    GameSession* game = GetGame();
    return !IsCarried() || (game && game->IsLoadingGame());
}

void CPart::ReleaseCargo()
{
    // The holder lets go of the part by its own tracking of the cargo; the
    // part forgets the holder.
    m_cargoHolder.Reset();
}

} // namespace game
