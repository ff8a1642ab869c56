// How a part takes damage and how it ends: the damage and hurt entries, the
// health fraction against the Component row's Health, the fire a damaged
// part catches and the damage it deals, the expiry timer, the deferred
// destroy with its two ends (the wreck left as relics, or the removal), and
// the perish that turns a part into flying debris.
#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Core/ValueChecks.h"
#include "ZeveDed/Entities/HitInfo.h"
#include "ZeveDed/Entities/Impacts/PerishEffects.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Impacts/ImpactFalloff.h"
#include "ZeveDed/Impacts/ImpactSource.h"
#include "ZeveDed/Shell/GameSession.h"
#include "common/qlr_assert.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "datalib/generated/TemplateRecords.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "sound/qlr_xsoundsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitymanager.h"

namespace game {

namespace {

// The deferred steps of a part's end, all under the part's exclusive key.
class PartRemovalCall : public qlr::ActionBase {
public:
    explicit PartRemovalCall(CPart* part) : m_part(part) {}
    void Call() override { m_part->Remove(); }

private:
    CPart* m_part;
};

class PartRelicsStepCall : public qlr::ActionBase {
public:
    explicit PartRelicsStepCall(CPart* part) : m_part(part) {}
    void Call() override { m_part->RunRelics(); }

private:
    CPart* m_part;
};

class PartPerishCall : public qlr::ActionBase {
public:
    PartPerishCall(CPart* part, const qlr::Vector3& direction, const qlr::Vector3& velocity)
        : m_part(part), m_direction(direction), m_velocity(velocity)
    {
    }
    void Call() override { m_part->Perish(m_direction, m_velocity); }

private:
    CPart* m_part;
    qlr::Vector3 m_direction;
    qlr::Vector3 m_velocity;
};

qlr::CallQueue* PartDeferredCalls()
{
    GameSession* game = GetGame();
    return game ? game->GetDeferredCalls() : nullptr;
}

// The ExplodeComponent percentage of the hit's damage row; 0 without one.
float ExplodeComponentOf(const HitInfo& hit)
{
    const ImpactFalloff* falloff = hit.source ? hit.source->GetDamage() : nullptr;
    const CImpactDamageTemplate* row = falloff ? falloff->GetDamageRow() : nullptr;
    return row ? row->ExplodeComponent : 0.0f;
}

// The Particles row of the Perish row's fire; -1 for none.
int FireParticleOf(const CPerishTemplate* perish)
{
    return perish && perish->PFireRef ? perish->PFireRef->ID : -1;
}

} // namespace

// ---------------------------------------------------------------------------
// Health, damage and hurts

void CPart::SetHealth(float fraction)
{
    if (std::isnan(fraction)) {
        qlr::LogSeamF(3, "!!! Part %s: a health that is not a number is refused", GetSourceName().cstr());
        return;
    }
    m_health = std::max(fraction, 0.0f);
    QLR_DEBUG_ASSERT(std::isfinite(m_health));
}

bool CPart::Damage(float amount)
{
    const qlr::BaseWorld* world = GetWorld();
    if (world && world->IsEditMode())
        return false;
    const HitInfo hit(amount, false);
    Hurt(hit, 1.0f);
    return m_health > 0.0f;
}

int CPart::Damage(float amount, GameEntity*)
{
    const bool wasAlive = m_health > 0.0f;
    const bool alive = Damage(amount);
    return wasAlive && !alive ? 1 : 0;
}

void CPart::Hurt(const HitInfo& hit, float)
{
    GameEntity* owner = GetOwnerEntity();
    if (owner && owner != this) {
        // The owner takes it; a ring of owners passes a hurt round once.
        if (!m_forwardingHurt) {
            m_forwardingHurt = true;
            owner->Hurt(hit, 1.0f);
            m_forwardingHurt = false;
        }
    } else if (m_component && m_health > 0.0f) {
        if (hit.IgnoresParts() || (m_flags & EPART_INDESTRUCTIBLE))
            return;
        const float previous = m_health;
        if (!(m_component->Health > 0.0f)) {
            m_flags |= EPART_INDESTRUCTIBLE;
            SetHealth(0.0f);
        } else {
            float next = std::max(m_health - hit.damage / m_component->Health, 0.0f);
            // A damage that is no number changes nothing; an endless one
            // takes all.
            if (!std::isfinite(next))
                next = hit.damage > 0.0f ? 0.0f : m_health;
            SetHealth(next);
            if (m_health <= 0.0f && previous >= 0.0f) {
                if (m_expireTime == -1.0f) {
                    const float e = ExplodeComponentOf(hit);
                    const float r = RandomBelow(100.0f);
                    m_expireTime = e < r ? (e + r) * 0.01f : 0.0f;
                    m_expireElapsed = 0.0f;
                } else {
                    m_expireElapsed = m_expireTime = 0.0f;
                }
            }
        }
        if (m_health <= 0.0f && (m_flags & EPART_EXPIRES)) {
            m_flags &= ~EPART_EXPIRES;
            if ((m_flags & EPART_EXPLODES) && m_expireTime == -1.0f) {
                ScheduleDestroy();
                return;
            }
            if (m_expireTime != -1.0f) {
                SetEventMask(qlr::EV_FRAME);
                SetFlags(qlr::TFL_ACTIVE);
            }
        }
    }
    // Fire on damage, on the part's own health.
    if (m_perish && (m_flags & EPART_FIREONDAMAGE) && !(m_flags & EPART_BURNING) && m_health > 0.0f &&
        m_perish->FireOnDamage > m_health * 100.0f) {
        const int particle = FireParticleOf(m_perish);
        if (particle != -1)
            StartFireAt(particle);
    }
}

// ---------------------------------------------------------------------------
// Fire

void CPart::StartFireAt(int particle)
{
    const qlr::Vector3 offset = m_perish ? qlr::Vector3(m_perish->OX, m_perish->OY, m_perish->OZ)
                                         : qlr::Vector3(0.0f, 0.0f, 0.0f);
    StartFire(particle, offset);
}

void CPart::StartFire(int particle, const qlr::Vector3& offset)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::EntityManager* manager = qlr::g_pEntityManager;
    if (!world || !manager || (m_flags & EPART_BURNING))
        return;
    CurrentWorldScope scope(world);
    qlr::Entity* made = manager->CreateEntity(world, nullptr, qlr::CStr("ParticleEffect"));
    auto* fire = dynamic_cast<GameEntity*>(made);
    if (!fire) {
        qlr::LogSeamF(4, "Part %s cannot burn: no ParticleEffect is made", GetSourceName().cstr());
        if (made)
            made->Delete();
        return;
    }
    QLR_DEBUG_ASSERT(IsFinite(offset));
    fire->SetOrigin(offset);
    AddChild(fire, 0);
    // The effect of the Particles row; the part drives its frames.
    fire->ClearEventMask(qlr::EV_FRAME);
    m_fire = fire;
    m_fireParticle = particle;
    if (m_soundSet) {
        const float pitch = RandomBelow(1.2f);
        if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
            sounds->Play(world->GetListenerScene(), m_soundSet, qlr::CStr("fire"), GameEntity::SOUND_POSITIONAL,
                         fire, pitch);
    }
    m_flags |= EPART_BURNING;
    SetEventMask(qlr::EV_FRAME);
    SetFlags(qlr::TFL_ACTIVE);
}

void CPart::StopFire()
{
    if (m_fire) {
        RemoveChild(m_fire, true);
        if (qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent())
            sounds->EndSounds(static_cast<qlr::XSoundSource*>(m_fire));
        // Stopped, it burns out on its own.
        m_fire->SetFlags(0xc000u);
        m_fire = nullptr;
    }
    m_flags &= ~EPART_BURNING;
}

void CPart::UpdateFire(float slice)
{
    if (!m_fire)
        return;
    m_fire->Update();
    if (!m_perish || !(m_perish->FireDamagePerSec > 0.0f))
        return;
    m_fireTimer += slice;
    if (m_fireTimer >= 1.0f) {
        Damage(m_perish->FireDamagePerSec);
        m_fireTimer -= 1.0f;
    }
}

// ---------------------------------------------------------------------------
// Expiry and destruction

void CPart::SetExpire(float seconds)
{
    if (seconds > 0.0f) {
        m_expireElapsed = 0.0f;
        m_expireTime = seconds;
        SetEventMask(qlr::EV_FRAME);
    } else {
        m_expireElapsed = m_expireTime = -1.0f;
        ClearEventMask(qlr::EV_FRAME);
    }
}

float CPart::GetLifetime() const
{
    if (m_expireTime < 0.0f)
        return 0.0f;
    const float left = m_expireTime - m_expireElapsed;
    return left > 0.0f ? left : 0.0f;
}

void CPart::ScheduleDestroy()
{
    m_flags |= EPART_DESTROYED;
    PostDestroyStep();
}

void CPart::PostDestroyStep()
{
    qlr::CallQueue* queue = PartDeferredCalls();
    if (!queue) {
        qlr::LogSeamF(3, "!!! Destroy of %s: no game runs deferred calls", GetSourceName().cstr());
        return;
    }
    // The key of destroy, perish and fall, exclusive: a second request while
    // one waits is dropped.
    qlr::ActionBase* call = m_perish && m_perish->Relics ? static_cast<qlr::ActionBase*>(new PartRelicsStepCall(this))
                                                         : new PartRemovalCall(this);
    queue->AddCall(call, static_cast<GameEntity*>(this), true);
}

bool CPart::DestroyStepRan() const
{
    if (m_perish && m_perish->Relics) {
        // The relics step leaves the wreck's look and clears the expiry
        // fields. A timer that ran out is the request itself; no timer and
        // no wreck's look is a request made without one. Anything else is
        // taken for the wreck: a second perish is not risked on a guess.
        const bool timerRanOut = m_expireTime >= 0.0f && m_expireElapsed >= m_expireTime;
        const bool noTimer = m_expireTime == -1.0f && m_expireElapsed == -1.0f;
        return !timerRanOut && !(noTimer && !(m_flags & EPART_ALTMODEL));
    }
    // The removal deactivates a placed part; a part made at run time is
    // deleted by it and never saved again.
    return IsDeactivated();
}

void CPart::ResumeDestroyAfterLoad()
{
    // The deferred calls are not saved: a part saved between its destroy
    // request and the step it posted gets that step again, once, under the
    // same exclusive key.
    if (!(m_flags & EPART_DESTROYED) || DestroyStepRan())
        return;
    PostDestroyStep();
}

void CPart::RunRelics()
{
    if (m_component && !m_component->Alternative.empty()) {
        NonInteractiveEntity::SetModel(m_component->Alternative.c_str());
        m_flags |= EPART_ALTMODEL | EPART_REMOVEBODY;
        if (m_flags & EPART_BURNING)
            StopFire();
    }
    Perish(qlr::Vector3(0.0f, 0.0f, 1.0f), qlr::Vector3(0.0f, 0.0f, 0.0f));
    ClearEventMask(qlr::EV_FRAME);
    m_expireElapsed = m_expireTime = -1.0f;
}

void CPart::Remove()
{
    static ScriptEvent onDestroy("OnDestroy");
    ReleaseCargo();
    if (GetPhysics())
        DestroyPhysics();
    if (m_perish) {
        if (m_component && !m_soundSet)
            LoadSoundSet();
        PerishEffects::Perish(this, true);
    }
    const char* name = GetName();
    if (name && *name)
        onDestroy.Raise(this);
    RemoveAIObstacle();
    if (GetID() != 0)
        Deactivate();
    else
        Delete();
}

void CPart::SchedulePerish(const qlr::Vector3& direction, const qlr::Vector3& velocity)
{
    qlr::CallQueue* queue = PartDeferredCalls();
    if (!queue) {
        qlr::LogSeamF(3, "!!! Perish of %s: no game runs deferred calls", GetSourceName().cstr());
        return;
    }
    queue->AddCall(new PartPerishCall(this, direction, velocity), static_cast<GameEntity*>(this), true);
}

void CPart::Perish(const qlr::Vector3& direction, const qlr::Vector3& velocity)
{
    static ScriptEvent onDestroy("OnDestroy");
    if (m_flags & EPART_REMOVEBODY)
        DestroyPhysics();
    if (!GetPhysics() && m_component && GetVObject())
        CreatePhysicsBody(static_cast<float>(m_component->Weigth), true, 0x400u);
    if (!m_perish)
        return;
    const int fire = m_perish->Relics ? -1 : FireParticleOf(m_perish);
    if (fire != -1)
        StartFireAt(fire);
    else if (m_flags & EPART_BURNING)
        StopFire();
    qlr::PhysicsController* body = GetPhysics();
    if (body && m_perish->SelfImpact)
        ThrowDebris(*body, direction, velocity);
    if (fire == -1 && m_perish->DebrisExplosion) {
        if (m_component && !m_soundSet) {
            LoadSoundSet();
            if (body && body->IsDynamic()) {
                m_flags |= EPART_CONTACTSOUNDS;
                SetEventMask(qlr::EV_CONTACT);
            }
        }
        PerishEffects::Perish(this, true);
    }
    SetFlags(qlr::TFL_VISIBLE | qlr::TFL_SOLID);
    if (body && body->IsDynamic())
        SetFlags(qlr::TFL_ACTIVE);
    if (GetID() != 0xFFFFFFFFu)
        SetFlags(qlr::TFL_USER1);
    m_flags |= EPART_ALTMODEL;
    Update();
    const char* name = GetName();
    if (name && *name)
        onDestroy.Raise(this);
}

void CPart::ThrowDebris(qlr::PhysicsController& body, const qlr::Vector3& direction, const qlr::Vector3& velocity)
{
    // The direction, or a random one into the positive octant; then
    // scattered per axis.
    qlr::Vector3 v = direction;
    if (v.x == 0.0f && v.y == 0.0f && v.z == 0.0f) {
        const float x = RandomBelow(1.0f);
        const float y = RandomBelow(1.0f);
        const float z = RandomBelow(1.0f);
        v = qlr::Vector3(x, y, z);
    }
    const float vLength = v.Length();
    v = vLength > 0.0f && std::isfinite(vLength) ? v * (1.0f / vLength) : qlr::Vector3(0.0f, 0.0f, 0.0f);
    v.x *= 8000.0f + RandomBelow(8000.0f);
    v.y *= 8000.0f + RandomBelow(8000.0f);
    v.z *= 8000.0f + RandomBelow(9000.0f);
    const float m = body.GetMass();
    v += velocity * m;
    const float length = v.Length();
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    const qlr::Vector3 n = v * (1.0f / length);
    const qlr::AAB box = body.GetBoundBox();
    const float cap = m * 30.0f * std::min(box.max.x, std::min(box.max.y, box.max.z));
    const qlr::Vector3 impulse = n * (std::min(length, cap) * m_perish->DebrisVelocity);
    QLR_DEBUG_ASSERT(IsFinite(impulse));
    body.ApplyImpulse(impulse);
    // A second push at the model's back corner sets it spinning.
    if (const qlr::VObject* model = GetVObject()) {
        const qlr::AAB bounds = model->GetBoundingBox();
        const qlr::Vector3 local = VectorToLocal(n);
        const qlr::Vector3 corner(local.x > 0.0f ? bounds.min.x : bounds.max.x,
                                  local.y > 0.0f ? bounds.min.y : bounds.max.y,
                                  local.z > 0.0f ? bounds.min.z : bounds.max.z);
        const qlr::Vector3 spin = n * std::min(1.2f * length, cap);
        QLR_DEBUG_ASSERT(IsFinite(spin));
        body.ApplyImpulseAt(CoordToParent(corner), spin);
    }
}

void CPart::ShowWreckedLook(bool withEffects)
{
    if (m_component)
        SetComponent(m_component->ID, false);
    if (!withEffects || !m_perish || !m_perish->DebrisExplosion)
        return;
    if (m_component && !m_soundSet) {
        LoadSoundSet();
        qlr::PhysicsController* body = GetPhysics();
        if (body && body->IsDynamic()) {
            m_flags |= EPART_CONTACTSOUNDS;
            SetEventMask(qlr::EV_CONTACT);
        }
    }
    PerishEffects::Perish(this, true);
}

} // namespace game
