#include "AILib/PilotChain.h"

#include <array>
#include <memory>
#include <vector>

#include "AILib/AvoidanceSteering.h"
#include "AILib/Object.h"
#include "AILib/PathSteering.h"
#include "AILib/PilotMaker.h"
#include "AILib/UnitAI/MotionPlanner.h"

namespace {

constexpr std::array kRoridu{PilotKind::PathSteering, PilotKind::RoriduYield, PilotKind::RoriduDrive};
constexpr std::array kDrone{PilotKind::CruiseAltitude, PilotKind::PathSteering, PilotKind::FlightLookAhead};
constexpr std::array kRizir{PilotKind::PathSteering, PilotKind::CruiseAltitude, PilotKind::FlightLookAhead,
                            PilotKind::RizirApproach};
constexpr std::array kCharacter{PilotKind::PathSteering, PilotKind::AvoidanceSteering, PilotKind::CharacterFacing,
                                PilotKind::CharacterAnimation};

} // namespace

std::span<const PilotKind> PilotChain::GetOrder(PilotedUnit unit)
{
    switch (unit) {
    case PilotedUnit::Roridu:
        return kRoridu;
    case PilotedUnit::Drone:
        return kDrone;
    case PilotedUnit::Rizir:
        return kRizir;
    case PilotedUnit::Character:
        return kCharacter;
    }
    return {};
}

int PilotChain::IndexOf(PilotedUnit unit, PilotKind kind)
{
    const std::span<const PilotKind> order = GetOrder(unit);
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == kind)
            return static_cast<int>(i);
    return -1;
}

bool PilotChain::UsesAircraftController(PilotedUnit unit)
{
    return unit == PilotedUnit::Drone || unit == PilotedUnit::Rizir;
}

bool PilotChain::Build(PilotedUnit unit, Object& object, PilotMaker& maker, MotionPlanner& planner)
{
    std::vector<std::unique_ptr<MotionModifier>> made;
    for (PilotKind kind : GetOrder(unit)) {
        std::unique_ptr<MotionModifier> modifier;
        switch (kind) {
        case PilotKind::PathSteering:
            modifier = std::make_unique<PathSteering>(object);
            break;
        case PilotKind::AvoidanceSteering:
            modifier = std::make_unique<AvoidanceSteering>(object);
            break;
        default:
            modifier = maker.MakePilot(kind, object);
            break;
        }
        if (!modifier)
            return false;
        made.push_back(std::move(modifier));
    }
    for (std::unique_ptr<MotionModifier>& modifier : made)
        planner.AddModifier(std::move(modifier));
    return true;
}
