#include "ZeveDed/AI/PilotRunLog.h"

#include <algorithm>
#include <cmath>

#include "AILib/AIEntityFace.h"
#include "AILib/AircraftMotionController.h"
#include "AILib/CharacterAnimationPilot.h"
#include "AILib/Object.h"
#include "AILib/Player.h"
#include "AILib/RizirApproachPilot.h"
#include "AILib/RoriduDrivePilot.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionController.h"
#include "core/qlr_logseam.h"

namespace game {

namespace {

const MotionPlanner* PlannerOf(const Object& object)
{
    const ControlChannel* motion = object.GetChannel(ControlChannel::kMotion);
    const ControlProcessor* processor = motion ? motion->GetProcessor() : nullptr;
    if (const auto* flight = dynamic_cast<const AircraftMotionController*>(processor))
        return &flight->GetPlanner();
    if (const auto* controller = dynamic_cast<const MotionController*>(processor))
        return &controller->GetPlanner();
    return nullptr;
}

template <class Pilot> const Pilot* FindPilot(const MotionPlanner& planner)
{
    for (std::size_t i = 0; i < planner.GetModifierCount(); ++i)
        if (const auto* pilot = dynamic_cast<const Pilot*>(planner.GetModifier(i)))
            return pilot;
    return nullptr;
}

float FlatDistance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

const char* PilotRunLog::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Roridu:
        return "Roridu";
    case Kind::Character:
        return "character";
    case Kind::Rizir:
        return "Rizir";
    case Kind::Drone:
        return "drone";
    }
    return "";
}

bool PilotRunLog::KindOf(const Object& object, Kind& kind)
{
    const MotionPlanner* planner = PlannerOf(object);
    if (!planner)
        return false;
    const ControlChannel* motion = object.GetChannel(ControlChannel::kMotion);
    if (dynamic_cast<const AircraftMotionController*>(motion->GetProcessor())) {
        kind = FindPilot<RizirApproachPilot>(*planner) ? Kind::Rizir : Kind::Drone;
        return true;
    }
    if (FindPilot<RoriduDrivePilot>(*planner)) {
        kind = Kind::Roridu;
        return true;
    }
    if (FindPilot<CharacterAnimationPilot>(*planner)) {
        kind = Kind::Character;
        return true;
    }
    return false;
}

void PilotRunLog::Note(const std::vector<Object*>& objects, float now, float updateMs)
{
    m_updateMs.push_back(updateMs);
    for (const Object* object : objects) {
        const char* name = object->GetEntity() ? object->GetEntity()->GetName() : nullptr;
        Kind kind;
        if (!name || !*name || !KindOf(*object, kind))
            continue;
        qlr::Vector3 at;
        object->GetPositionLocked(at);
        const auto [it, made] = m_units.try_emplace(object->GetSerial());
        Unit& unit = it->second;
        if (made) {
            unit.name = name;
            const auto* side = dynamic_cast<const Player*>(object->GetPlayer());
            unit.side = side && side->GetName()[0] ? side->GetName() : "no side";
            unit.kind = kind;
            unit.start = at;
        }
        unit.last = at;
        if (kind != Kind::Roridu)
            continue;
        const RoriduDrivePilot* drive = FindPilot<RoriduDrivePilot>(*PlannerOf(*object));
        const bool stuck = drive->HasState(RoriduDrivePilot::kStuck);
        if (stuck && unit.stuckAt < 0.0f) {
            unit.stuckAt = now;
        } else if (!stuck && unit.stuckAt >= 0.0f) {
            unit.freedAfter.push_back((now - unit.stuckAt) / 1000.0f);
            unit.stuckAt = -1.0f;
        }
    }
}

void PilotRunLog::Log() const
{
    std::vector<const Unit*> units;
    for (const auto& entry : m_units)
        units.push_back(&entry.second);
    std::stable_sort(units.begin(), units.end(), [](const Unit* a, const Unit* b) { return a->name < b->name; });
    std::size_t counts[4] = {};
    for (const Unit* unit : units) {
        ++counts[static_cast<int>(unit->kind)];
        qlr::LogSeamF(0, "Pilot: %s, a %s of %s, covered %.1f units of its way from (%.1f, %.1f)", unit->name.c_str(),
                      KindName(unit->kind), unit->side.c_str(), static_cast<double>(FlatDistance(unit->last, unit->start)),
                      static_cast<double>(unit->start.x), static_cast<double>(unit->start.y));
        for (const float seconds : unit->freedAfter)
            qlr::LogSeamF(0, "Pilot: %s stuck, freed after %.1f s", unit->name.c_str(), static_cast<double>(seconds));
        if (unit->stuckAt >= 0.0f)
            qlr::LogSeamF(0, "Pilot: %s stuck at the end", unit->name.c_str());
    }
    if (units.empty() || m_updateMs.empty())
        return;
    std::vector<float> times = m_updateMs;
    std::sort(times.begin(), times.end());
    qlr::LogSeamF(0,
                  "Pilot: AI update with %zu piloted units (%zu Roridus, %zu characters, %zu Rizirs, %zu drones): "
                  "median %.3f ms, max %.3f ms over %zu updates",
                  units.size(), counts[0], counts[1], counts[2], counts[3],
                  static_cast<double>(times[times.size() / 2]), static_cast<double>(times.back()), times.size());
}

} // namespace game
