#include "AILib/Cover.h"

#include <set>

#include "AILib/CoverWorld.h"
#include "AILib/Object.h"

namespace {

// The live covers by their instance part: a script's reference is looked
// up before anything reads through it.
std::set<const qlr::Instance*>& LiveCovers()
{
    static std::set<const qlr::Instance*> live;
    return live;
}

float DistanceSq2D(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

Cover::Cover(CoverWorld& world) : NamedAIScriptInstance(world.GetCoverModule(), "Cover"), m_world(world)
{
    LiveCovers().insert(static_cast<const qlr::Instance*>(this));
}

Cover::~Cover() { LiveCovers().erase(static_cast<const qlr::Instance*>(this)); }

Cover* Cover::FromInstance(qlr::Instance* instance)
{
    return instance && LiveCovers().count(instance) ? static_cast<Cover*>(instance) : nullptr;
}

bool Cover::LockSlot(int slot, const Object* locker)
{
    if (!IsValidSlot(slot))
        return false;
    SetLocker(slot, locker ? locker->GetSerial() : 0u);
    ++m_lockedSlots;
    return true;
}

bool Cover::UnlockSlot(int slot)
{
    if (!IsValidSlot(slot))
        return false;
    SetLocker(slot, 0u);
    --m_lockedSlots;
    return true;
}

bool Cover::Evaluate(const qlr::Vector3& point, float limitSq, const Object& agent, const qlr::Vector3& threat,
                     float time, const Cover* excluded, Candidate& out)
{
    if (!m_enabled || IsFull() || this == excluded)
        return false;
    qlr::Vector3 at;
    GetPosition(at, point);
    if (DistanceSq2D(point, at) > limitSq)
        return false;
    m_lastUsed = time;
    qlr::Vector3 slotAt(0.0f, 0.0f, 0.0f);
    const int slot = FindSlot(agent, threat, slotAt, -1);
    if (slot < 0)
        return false;
    const float e = DistanceSq2D(slotAt, point);
    if (e > limitSq)
        return false;
    out.score = e - DistanceSq2D(slotAt, threat);
    out.position = slotAt;
    out.slot = slot;
    out.cover = this;
    return true;
}

bool Cover::NativeLockCoverSlot(int slot, qlr::Instance* locker)
{
    return LockSlot(slot, dynamic_cast<const Object*>(locker));
}

void Cover::NativeUnlockCoverSlot(int slot) { UnlockSlot(slot); }

qlr::Vector3 Cover::NativeGetRealCover(int slot, const qlr::Vector3& threat)
{
    qlr::Vector3 out(0.0f, 0.0f, 0.0f);
    if (IsValidSlot(slot))
        GetSlotPosition(out, slot, threat);
    return out;
}

bool Cover::NativeProvidesCover(qlr::Instance* agent, const qlr::Vector3& threat, int slot)
{
    const auto* object = dynamic_cast<const Object*>(agent);
    if (!object || !IsValidSlot(slot))
        return false;
    qlr::Vector3 out(0.0f, 0.0f, 0.0f);
    return FindSlot(*object, threat, out, slot) == slot;
}

void Cover::NativeNotifyUsed() { m_lastUsed = m_world.GetCoverTime(); }
