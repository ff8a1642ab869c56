#include "ZeveDed/Entities/StandIns/Component.h"

#include "ZeveDed/Entities/Interactive/InteractiveSession.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// The impulse a piece posts for after the call that made it.
class ComponentPushCall : public qlr::ActionBase {
public:
    ComponentPushCall(Component* part, const qlr::Vector3& point, const qlr::Vector3& impulse)
        : m_part(part), m_point(point), m_impulse(impulse)
    {
    }
    void Call() override { m_part->Push(m_point, m_impulse); }

private:
    Component* m_part;
    qlr::Vector3 m_point;
    qlr::Vector3 m_impulse;
};

} // namespace

void Component::SetStyle(const CComponentTemplate* style)
{
    m_partStyle = style;
    InteractiveSession* session = InteractiveSession::Get();
    qlr::VObject* look = session && style ? session->GetPreloadedModel(style, false) : nullptr;
    if (look)
        SetObject(look, nullptr);
}

void Component::SetLifetime(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    m_partLifetime = seconds;
    SetEventMask(qlr::EV_FRAME);
}

void Component::EOnFrame(qlr::Entity*, int)
{
    if (m_partLifetime <= 0.0f)
        return;
    const qlr::BaseWorld* world = GetWorld();
    m_partLifetime -= world ? float(world->GetTimeSlice()) : 0.0f;
    if (m_partLifetime > 0.0f)
        return;
    m_partLifetime = 0.0f;
    ClearEventMask(qlr::EV_FRAME);
    Destroy();
}

void Component::StartEffect(float mass, int mode, unsigned layers)
{
    qlr::BaseWorld* world = GetWorld();
    qlr::PhysicsWorld* physics = world ? world->GetPhysics() : nullptr;
    if (!physics || GetPhysics())
        return;
    qlr::PhysicsController* body = physics->CreateDynamicBody(this, qlr::Vector3(0.0f, 0.0f, 0.0f), mass, layers);
    if (!body) {
        qlr::LogSeamF(4, "Entity '%s' has no physics geometry", GetSourceName().cstr());
        return;
    }
    body->SetActive(mode);
}

void Component::PostPush(const qlr::Vector3& point, const qlr::Vector3& impulse)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        Push(point, impulse);
        return;
    }
    // Keyed by the entity: its deletion withdraws the push.
    queue->AddCall(new ComponentPushCall(this, point, impulse), static_cast<GameEntity*>(this), false);
}

void Component::Push(const qlr::Vector3& point, const qlr::Vector3& impulse)
{
    if (qlr::PhysicsController* body = GetPhysics())
        body->ApplyImpulseAt(point, impulse);
}

} // namespace game
