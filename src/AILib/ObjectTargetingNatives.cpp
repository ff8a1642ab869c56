#include "AILib/ObjectTargetingNatives.h"

#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIWeapon.h"
#include "AILib/Object.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptvariable.h"

namespace tideai {

namespace {

using Sightings = std::vector<TargetingComponent::Sighting>;

// Writes the alive objects of the records (those that pass) into the
// script's array (argument 0) up to its declared size, clearing the rest;
// answers the count written.
template <class Pass> void AnswerAlive(qlr::IVariable** args, qlr::Variable* result, const Sightings& records, Pass pass)
{
    const qlr::Variable* declared = qlr::scriptlib::ParmDef(0);
    const unsigned size = declared && declared->IsPtr() ? declared->ArraySize() : 0u;
    auto* elements = args && args[0] ? static_cast<qlr::IVariable*>(args[0]->p) : nullptr;
    unsigned written = 0;
    if (elements) {
        for (const TargetingComponent::Sighting& record : records) {
            if (written >= size)
                break;
            Object* object = record.object.Get();
            if (object && object->IsAlive() && pass(record))
                elements[written++].SetPtr(static_cast<qlr::Instance*>(object));
        }
        for (unsigned i = written; i < size; ++i)
            elements[i].SetPtr(nullptr);
    }
    if (result)
        result->value.SetInt(static_cast<int>(written));
}

void AnswerAlive(qlr::IVariable** args, qlr::Variable* result, const Sightings& records)
{
    AnswerAlive(args, result, records, [](const TargetingComponent::Sighting&) { return true; });
}

} // namespace

int ObjectTargetingNatives::GetWeaponCount(Object& self)
{
    return self.GetTargeting().GetWeaponCount();
}

qlr::Instance* ObjectTargetingNatives::GetWeapon(Object& self, int index)
{
    return self.GetTargeting().GetWeapon(index);
}

void ObjectTargetingNatives::GetAttackers(Object& self, qlr::IVariable** args, qlr::Variable* result)
{
    AnswerAlive(args, result, self.GetTargeting().GetAttackers());
}

int ObjectTargetingNatives::GetNumAttackers(Object& self)
{
    return static_cast<int>(self.GetTargeting().GetAttackers().size());
}

void ObjectTargetingNatives::GetRecentAttackers(Object& self, qlr::IVariable** args, qlr::Variable* result)
{
    const float window = args && args[1] ? args[1]->f : 0.0f;
    const AIManager* manager = AIManager::GetInstance();
    const float now = manager ? manager->GetWorldTime() : 0.0f;
    AnswerAlive(args, result, self.GetTargeting().GetAttackers(),
                [now, window](const TargetingComponent::Sighting& record) { return now - record.lastSeen < window; });
}

void ObjectTargetingNatives::GetFoes(Object& self, qlr::IVariable** args, qlr::Variable* result)
{
    AnswerAlive(args, result, self.GetTargeting().GetEnemies());
}

void ObjectTargetingNatives::GetAllies(Object& self, qlr::IVariable** args, qlr::Variable* result)
{
    AnswerAlive(args, result, self.GetTargeting().GetFriends());
}

void ObjectTargetingNatives::SetAttackable(Object& self, bool on)
{
    self.GetTargeting().SetAttackable(on);
}

bool ObjectTargetingNatives::IsAttackable(Object& self)
{
    return self.GetTargeting().IsAttackable();
}

void ObjectTargetingNatives::SetAttacking(Object& self, bool on)
{
    self.GetTargeting().SetAttacking(on);
}

bool ObjectTargetingNatives::IsAttacking(Object& self)
{
    return self.GetTargeting().IsAttacking();
}

qlr::Instance* ObjectTargetingNatives::FindBestTarget(Object& self, bool requireVisible, bool attackersOnly,
                                                      float maxRange)
{
    return self.GetTargeting().FindBestTarget(requireVisible, attackersOnly, maxRange, -1);
}

} // namespace tideai
