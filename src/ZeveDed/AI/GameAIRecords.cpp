#include "ZeveDed/AI/GameAIRecords.h"

#include "AILib/AIManager.h"
#include "AILib/AIObjectResolver.h"
#include "AILib/AIWeaponOwner.h"
#include "AILib/Object.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "world/qlr_baseworld.h"

namespace game {

std::unique_ptr<AIWeapon> GameAIRecords::MakeWeapon(qlr::Instance* aiObject, float cadence, int type)
{
    if (!aiObject)
        return nullptr;
    // The record joins the object's weapons when the object carries any.
    const AIManager* ai = GetAIManager();
    return std::make_unique<AIWeapon>(dynamic_cast<AIWeaponOwner*>(aiObject), cadence, type,
                                      ai ? ai->GetScriptModule() : nullptr);
}

std::unique_ptr<AIAttribute> GameAIRecords::MakeAttribute(qlr::Instance* aiObject, int kind)
{
    if (!aiObject)
        return nullptr;
    return std::make_unique<AIAttribute>(kind, tideai::AIObjectResolver::ObjectOf(aiObject));
}

float GameAIRecords::GetGameTime() const
{
    const SessionFrame* session = GetSessionFrame();
    if (const qlr::BaseWorld* world = session ? session->GetGameWorld() : nullptr)
        return static_cast<float>(world->GetTime());
    const tideai::AIManager* ai = tideai::AIManager::GetInstance();
    return ai ? ai->GetWorldTime() : 0.0f;
}

float GameAIRecords::GetPairFactor(qlr::Instance* first, qlr::Instance* second)
{
    const Object* a = first ? tideai::AIObjectResolver::ObjectOf(first) : nullptr;
    const Object* b = second ? tideai::AIObjectResolver::ObjectOf(second) : nullptr;
    if (!a || !b || !a->IsAlive() || !b->IsAlive())
        return 0.0f;
    return a == b ? 1.0f : 0.0f;
}

} // namespace game
