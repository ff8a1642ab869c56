#include "standins/StandInAIRecords.h"

#include "AILib/AIWeaponOwner.h"
#include "ZeveDed/Shell/AIManager.h"
#include "AILib/AIObjectResolver.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "world/qlr_baseworld.h"

namespace gamestandins {

float StandInAIRecords::GetGameTime() const
{
    if (!followGame)
        return gameTime;
    const SessionFrame* session = GetSessionFrame();
    const qlr::BaseWorld* world = session ? session->GetGameWorld() : nullptr;
    return world ? static_cast<float>(world->GetTime()) : 0.0f;
}

std::unique_ptr<AIWeapon> StandInAIRecords::MakeWeapon(qlr::Instance* aiObject, float cadence, int type)
{
    if (!aiObject)
        return nullptr;
    ++weaponsMade;
    // The record joins the object's weapons when the object carries any,
    // and is the AI scripts' "AIWeapon" once they are compiled.
    const AIManager* ai = GetAIManager();
    return std::make_unique<AIWeapon>(dynamic_cast<AIWeaponOwner*>(aiObject), cadence, type,
                                      ai ? ai->GetScriptModule() : nullptr);
}

std::unique_ptr<AIAttribute> StandInAIRecords::MakeAttribute(qlr::Instance* aiObject, int kind)
{
    if (!aiObject)
        return nullptr;
    ++attributesMade;
    return std::make_unique<AIAttribute>(kind, tideai::AIObjectResolver::ObjectOf(aiObject));
}

float StandInAIRecords::GetPairFactor(qlr::Instance* first, qlr::Instance* second)
{
    if (!first || !second)
        return 0.0f;
    return first == second ? 1.0f : pairFactor;
}

} // namespace gamestandins
