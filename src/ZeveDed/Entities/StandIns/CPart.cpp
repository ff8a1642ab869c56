#include "ZeveDed/Entities/StandIns/StandInEntities.h"

#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"
#include "core/qlr_logseam.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"

namespace game {

namespace {

// The impulse a part posts for after the call that made it.
class PartPushCall : public qlr::ActionBase {
public:
    PartPushCall(CPart* part, const qlr::Vector3& point, const qlr::Vector3& impulse)
        : m_part(part), m_point(point), m_impulse(impulse)
    {
    }
    void Call() override { m_part->Push(m_point, m_impulse); }

private:
    CPart* m_part;
    qlr::Vector3 m_point;
    qlr::Vector3 m_impulse;
};

} // namespace

void CPart::SetStyle(const CComponentTemplate* style)
{
    m_partStyle = style;
    InteractiveSession* session = InteractiveSession::Get();
    qlr::VObject* look = session && style ? session->GetPreloadedModel(style, false) : nullptr;
    if (look)
        SetObject(look, nullptr);
}

void CPart::SetLifetime(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    m_partLifetime = seconds;
    SetEventMask(qlr::EV_FRAME);
}

void CPart::StartEffect(float mass, int mode, unsigned layers)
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

void CPart::PostPush(const qlr::Vector3& point, const qlr::Vector3& impulse)
{
    GameSession* game = GetGame();
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (!queue) {
        Push(point, impulse);
        return;
    }
    // Keyed by the entity: its deletion withdraws the push.
    queue->AddCall(new PartPushCall(this, point, impulse), static_cast<GameEntity*>(this), false);
}

void CPart::Push(const qlr::Vector3& point, const qlr::Vector3& impulse)
{
    if (qlr::PhysicsController* body = GetPhysics())
        body->ApplyImpulseAt(point, impulse);
}

} // namespace game
