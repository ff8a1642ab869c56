#include "ZeveDed/Entities/Impacts/ShellRing.h"

#include "ZeveDed/Core/Helpers.h"
#include "ZeveDed/Entities/DebrisPart.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Impacts/ComponentPool.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateLists.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"

namespace game {

namespace {

// The game's generator in [-JITTER, JITTER).
float Jitter()
{
    return -ShellRing::JITTER + 2.0f * ShellRing::JITTER * static_cast<float>(RandomValue()) / 32768.0f;
}

// The shell's preloaded model, with a reference for the caller; null
// without one.
qlr::VObject* ShellModel(int shellId)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CComponentTemplateList* list = store ? store->GetComponentList() : nullptr;
    const CComponentTemplate* row = list ? list->Get(shellId) : nullptr;
    InteractiveSession* session = InteractiveSession::Get();
    return row && !IsDummyRecord(*row) && session ? session->GetPreloadedModel(row, false) : nullptr;
}

} // namespace

void ShellRing::Place(const qlr::Matrix43& matrix, const qlr::Vector3& eject, const qlr::Vector3& holderVelocity)
{
    const int count = static_cast<int>(m_pool.m_entities.Count());
    if (count == 0)
        return;
    if (m_pool.m_cursor < 0 || m_pool.m_cursor >= count)
        m_pool.m_cursor = 0;
    qlr::Entity* casing = m_pool.m_entities[static_cast<qlr::uint>(m_pool.m_cursor)];
    auto* entity = dynamic_cast<GameEntity*>(casing);
    auto* part = dynamic_cast<DebrisPart*>(casing);
    casing->SetMatrix(matrix);
    if (!casing->GetVObject()) {
        casing->SetFlags(qlr::TFL_VISIBLE | qlr::TFL_ACTIVE);
        if (qlr::VObject* model = ShellModel(m_pool.m_key)) {
            // The instance keeps a reference of its own.
            casing->SetObject(model, nullptr);
            model->Release();
        }
        if (part)
            part->CreateDampedBody(entity, CASING_MASS);
    }
    qlr::PhysicsController* body = casing->GetPhysics();
    if (body && !(holderVelocity.x == 0.0f && holderVelocity.y == 0.0f && holderVelocity.z == 0.0f))
        body->SetVelocity(holderVelocity);
    const float jx = Jitter();
    const float jy = Jitter();
    const float jz = Jitter();
    if (part)
        part->ApplyImpulseAndSpin(matrix.TransformVector(eject * EJECT_SCALE) + qlr::Vector3(jx, jy, jz), SPIN);
    m_pool.m_cursor = m_pool.m_cursor + 1 >= static_cast<int>(ComponentPool::SIZE) ? 0 : m_pool.m_cursor + 1;
}

} // namespace game
