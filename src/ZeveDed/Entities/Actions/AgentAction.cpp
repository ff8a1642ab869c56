#include "ZeveDed/Entities/Actions/AgentAction.h"

#include <cstring>

#include "ZeveDed/Entities/Actions/ActionAgent.h"
#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/HackBuildAction.h"
#include "ZeveDed/Entities/Actions/HelpAction.h"
#include "ZeveDed/Entities/Actions/HigherActionMaker.h"
#include "ZeveDed/Entities/Actions/ReplenishAction.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/Actions/TurnAction.h"
#include "ZeveDed/Entities/Actions/UndockAction.h"
#include "ZeveDed/Entities/ReferenceAnchor.h"

namespace game {

std::atomic<std::uint32_t> AgentAction::s_tokens{0};

std::uint32_t AgentAction::TakeToken()
{
    for (;;) {
        const std::uint32_t token = (s_tokens.fetch_add(1, std::memory_order_relaxed) + 1) & 0x7FFFFFFFu;
        if (token != 0)
            return token;
    }
}

std::unique_ptr<AgentAction> AgentAction::CloneAction() const
{
    std::unique_ptr<UnitAction> copy = Clone();
    AgentAction* action = Of(copy.get());
    if (!action)
        return nullptr;
    copy.release();
    return std::unique_ptr<AgentAction>(action);
}

void AgentAction::Start()
{
    UnitAction::Start();
    if (m_agent)
        m_agent->RestartMovement();
}

void AgentAction::SuppressMotion(bool on, int which)
{
    if (!m_agent)
        return;
    if (which < 0) {
        m_agent->SuppressMotion(0, on);
        m_agent->SuppressMotion(1, on);
    } else {
        m_agent->SuppressMotion(which, on);
    }
}

void AgentAction::WriteTarget(qlr::SerializeOutputAdapter& out, qlr::uint tag, const TrackingRef<ReferenceAnchor>& target)
{
    out.WriteReference(tag, target.Get());
}

void AgentAction::ReadTarget(qlr::SerializeInputAdapter& in, qlr::uint tag, TrackingRef<ReferenceAnchor>& target)
{
    void* object = in.ReadReference(tag);
    auto* resolver = dynamic_cast<AnchorResolver*>(&in);
    target.Set(object && resolver ? resolver->ResolveAnchor(object, tag) : nullptr);
}

std::unique_ptr<AgentAction> AgentAction::Create(const char* className)
{
    if (!className)
        return nullptr;
    struct Maker {
        const char* name;
        std::unique_ptr<AgentAction> (*make)();
    };
    static const Maker makers[] = {
        {"AttackAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<AttackAction>(); }},
        {"CarrierLandAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<CarrierLandAction>(); }},
        {"HelpAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<HelpAction>(); }},
        {"TurnAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<TurnAction>(); }},
        {"UndockAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<UndockAction>(); }},
        {"ReplenishAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<ReplenishAction>(); }},
        {"HackBuildAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<HackBuildAction>(); }},
        {"RizirGrabAction", []() -> std::unique_ptr<AgentAction> { return std::make_unique<RizirGrabAction>(); }},
    };
    for (const Maker& maker : makers)
        if (std::strcmp(maker.name, className) == 0)
            return maker.make();
    // The actions of the layers above.
    if (const HigherActionMaker* higher = HigherActionMaker::Get())
        return higher->Create(className);
    return nullptr;
}

bool AgentAction::CollectRoute(std::vector<qlr::Vector3>& points, const qlr::Vector3& destination) const
{
    if (!m_agent)
        return false;
    const size_t before = points.size();
    if (IsRunning())
        m_agent->AppendPath(points);
    else
        points.push_back(destination);
    return points.size() > before;
}

} // namespace game
