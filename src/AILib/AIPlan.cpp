#include "AILib/AIPlan.h"

#include <algorithm>
#include <utility>

#include "AILib/AIBehaviorFace.h"
#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/AIPlanResolver.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/UnitAction.h"
#include "core/qlr_logseam.h"

namespace {

tideai::AIEventSink* Sink()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? &manager->GetEventSink() : nullptr;
}

} // namespace

AIPlan::AIPlan(Object* object)
{
    SetObject(object);
}

AIPlan::~AIPlan()
{
    if (m_current)
        m_current->Stop();
    m_current = nullptr;
    m_absorbed.clear();
    m_default.reset();
    m_actions.clear();
    SetObject(nullptr);
}

void AIPlan::SetObject(Object* object)
{
    if (object)
        object->AddReference();
    if (m_object)
        m_object->ReleaseReference();
    m_object = object;
}

ChannelOwner* AIPlan::GetActionOwner() const
{
    return m_object;
}

int AIPlan::NewTicket()
{
    tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? manager->NewTicket() : -1;
}

void AIPlan::Take(UnitAction& action)
{
    action.TakeInto(this);
}

void AIPlan::SetDefaultAction(std::unique_ptr<UnitAction> action)
{
    std::unique_ptr<UnitAction> previous = std::move(m_default);
    if (previous && m_current == previous.get()) {
        // It stops being current as it goes.
        m_current = nullptr;
        previous->Stop();
    }
    previous.reset();
    if (action)
        Take(*action);
    m_default = std::move(action);
}

void AIPlan::Append(std::unique_ptr<UnitAction> action)
{
    if (!action)
        return;
    Take(*action);
    m_actions.push_back(std::move(action));
}

void AIPlan::InsertFront(std::unique_ptr<UnitAction> action, bool dropFront)
{
    if (!action)
        return;
    Take(*action);
    if (!m_actions.empty()) {
        m_actions.front()->Stop();
        if (dropFront) {
            std::unique_ptr<UnitAction> dropped = std::move(m_actions.front());
            m_actions.erase(m_actions.begin());
            m_current = nullptr;
            dropped.reset();
        }
    }
    m_actions.insert(m_actions.begin(), std::move(action));
}

void AIPlan::Clear()
{
    UnitAction* fallback = m_default.get();
    if (m_current && m_current != fallback)
        m_current->Stop();
    if (m_current != fallback)
        m_current = nullptr;
    // Taken out first: a destructor may reach the plan.
    std::vector<std::unique_ptr<UnitAction>> doomed;
    doomed.swap(m_actions);
    doomed.clear();
}

void AIPlan::RemoveAction(UnitAction* action)
{
    auto it = std::find_if(m_actions.begin(), m_actions.end(),
                           [action](const std::unique_ptr<UnitAction>& queued) { return queued.get() == action; });
    if (!action || it == m_actions.end())
        return;
    if (m_current == action)
        m_current = nullptr;
    std::unique_ptr<UnitAction> removed = std::move(*it);
    m_actions.erase(it);
    removed->Stop();
}

UnitAction* AIPlan::AdvanceToNext()
{
    if (m_actions.empty())
        return m_default.get();
    std::unique_ptr<UnitAction> front = std::move(m_actions.front());
    m_actions.erase(m_actions.begin());
    if (m_current == front.get())
        m_current = nullptr;
    front->Stop();
    front.reset();
    if (m_actions.empty())
        return m_default.get();
    UnitAction* next = m_actions.front().get();
    next->Start();
    return next;
}

void AIPlan::SuspendCurrent()
{
    if (!m_current)
        return;
    UnitAction* suspended = m_current;
    m_current = nullptr;
    suspended->Stop();
}

UnitAction* AIPlan::GetActiveAction(bool withDefault, bool ignoreHold) const
{
    if (m_hold && !ignoreHold)
        return withDefault ? m_default.get() : nullptr;
    if (m_current && m_current == m_default.get() && !withDefault)
        return nullptr;
    return m_current;
}

UnitAction* AIPlan::GetAction(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_actions.size())
        return nullptr;
    return m_actions[static_cast<size_t>(index)].get();
}

UnitAction* AIPlan::SwitchToDefault()
{
    // A queued action that was running (the plan is held) stops before the
    // default action takes over, so that only one runs; one a merge took
    // out is left as it is.
    if (m_current && m_current != m_default.get()) {
        UnitAction* held = m_current;
        m_current = nullptr;
        const bool absorbed = std::any_of(m_absorbed.begin(), m_absorbed.end(),
                                          [held](const std::unique_ptr<UnitAction>& a) { return a.get() == held; });
        if (!absorbed)
            held->Stop();
    }
    if (m_default && m_current != m_default.get()) {
        if (m_object)
            if (tideai::AIBehaviorFace* behavior = m_object->GetBehavior())
                behavior->OnIdle(m_object);
        // The behaviour may have given the plan another default action.
        if (m_default && m_current != m_default.get()) {
            m_current = m_default.get();
            m_current->Start();
        }
    }
    return m_current;
}

void AIPlan::MergeNeighbours()
{
    size_t i = 1;
    while (i < m_actions.size()) {
        UnitAction* prev = m_actions[i - 1].get();
        UnitAction* next = m_actions[i].get();
        AIGoal* merged = prev->Merge(next);
        if (!merged) {
            ++i;
            continue;
        }
        if (merged == prev) {
            m_absorbed.push_back(std::move(m_actions[i]));
            m_actions.erase(m_actions.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (merged == next) {
            m_absorbed.push_back(std::move(m_actions[i - 1]));
            m_actions.erase(m_actions.begin() + static_cast<std::ptrdiff_t>(i - 1));
        } else {
            // A new action in place of both; the plan takes it.
            std::unique_ptr<UnitAction> made(dynamic_cast<UnitAction*>(merged));
            if (!made) {
                ++i;
                continue;
            }
            m_absorbed.push_back(std::move(m_actions[i - 1]));
            m_absorbed.push_back(std::move(m_actions[i]));
            m_actions.erase(m_actions.begin() + static_cast<std::ptrdiff_t>(i - 1),
                            m_actions.begin() + static_cast<std::ptrdiff_t>(i + 1));
            Take(*made);
            m_actions.insert(m_actions.begin() + static_cast<std::ptrdiff_t>(i - 1), std::move(made));
        }
    }
}

UnitAction* AIPlan::SelectCurrent()
{
    if (m_actions.empty() || m_hold) {
        UnitAction* selected = SwitchToDefault();
        m_absorbed.clear();
        return selected;
    }
    MergeNeighbours();
    UnitAction* selected = nullptr;
    while (!m_actions.empty()) {
        UnitAction* front = m_actions.front().get();
        if (front->IsDone()) {
            // The action goes right after: the sink hears of it without it,
            // since the game raises its event later, from a deferred call.
            if (tideai::AIEventSink* sink = Sink())
                sink->OnUnitActionDone(m_object, *front);
            // The sink may have changed the plan.
            auto it = std::find_if(m_actions.begin(), m_actions.end(),
                                   [front](const std::unique_ptr<UnitAction>& a) { return a.get() == front; });
            if (it != m_actions.end()) {
                std::unique_ptr<UnitAction> done = std::move(*it);
                m_actions.erase(it);
                if (m_current == front)
                    m_current = nullptr;
                done->Stop();
            }
            if (!m_actions.empty())
                continue;
            if (tideai::AIEventSink* sink = Sink())
                sink->OnPlanEmpty(m_object);
            selected = m_actions.empty() ? SwitchToDefault() : nullptr;
            break;
        }
        if (m_current != front) {
            if (m_current && m_current == m_default.get()) {
                UnitAction* fallback = m_current;
                if (m_object)
                    if (tideai::AIBehaviorFace* behavior = m_object->GetBehavior())
                        behavior->OnAction(m_object);
                fallback->Stop();
            }
            m_current = front;
            front->Start();
        }
        selected = front;
        break;
    }
    m_absorbed.clear();
    return selected;
}

void AIPlan::Update(float timeSlice)
{
    if (UnitAction* action = SelectCurrent())
        action->Update(timeSlice);
}

void AIPlan::CopyFrom(const AIPlan& other)
{
    std::vector<std::unique_ptr<UnitAction>> copies;
    copies.reserve(other.m_actions.size());
    for (const auto& action : other.m_actions)
        if (std::unique_ptr<UnitAction> copy = action->Clone())
            copies.push_back(std::move(copy));
    Clear();
    for (auto& copy : copies)
        Append(std::move(copy));
}

void AIPlan::PostLoad()
{
    // The plan owns what it read: every action of it is the plan's.
    if (m_default) {
        m_default->SetPlan(this);
        m_default->PostLoad();
    }
    for (size_t i = 0; i < m_actions.size(); ++i) {
        m_actions[i]->SetPlan(this);
        m_actions[i]->PostLoad();
    }
}

void AIPlan::Write(qlr::SerializeOutputAdapter& out) const
{
    const bool currentOwned =
        m_current && (m_current == m_default.get() ||
                      std::any_of(m_actions.begin(), m_actions.end(),
                                  [this](const std::unique_ptr<UnitAction>& a) { return a.get() == m_current; }));
    out.WriteReference(TAG_OBJECT, m_object);
    out.WriteReference(UnitAction::TAG_GOAL, currentOwned ? m_current : nullptr);
    out.WriteReference(UnitAction::TAG_GOAL, m_default.get());
    if (m_default) {
        out.BeginObject(UnitAction::TAG_GOAL, m_default->GetTypeName(), m_default.get());
        m_default->Write(out);
        out.EndObject();
    }
    out.WriteUInt32(static_cast<qlr::uint>(m_actions.size()));
    for (const auto& action : m_actions) {
        out.WriteReference(UnitAction::TAG_GOAL, action.get());
        out.BeginObject(UnitAction::TAG_GOAL, action->GetTypeName(), action.get());
        action->Write(out);
        out.EndObject();
    }
    out.WriteBool(m_hold);
}

namespace {

// A reference and whether it named an object the save made: a key the save
// does not hold (or whose object was not made) is a dangling reference.
void* ReadReference(qlr::SerializeInputAdapter& in, qlr::uint tag, bool& dangling)
{
    const qlr::uint key = in.ReadPointer();
    void* object = key && !in.HasReadError() ? in.ResolveReference(key, tag) : nullptr;
    dangling = key && !object;
    return object;
}

bool Fail(qlr::SerializeInputAdapter& in, const char* why)
{
    qlr::LogSeamF(4, "AI plan record: %s", why);
    in.SetReadError();
    return false;
}

} // namespace

bool AIPlan::Read(qlr::SerializeInputAdapter& in)
{
    auto* resolver = dynamic_cast<AIPlanResolver*>(&in);
    if (!resolver)
        return Fail(in, "the reader makes no plans");
    std::vector<std::unique_ptr<UnitAction>> taken;
    // What the record took goes back to the reader when it fails.
    const auto fail = [&](const char* why) {
        for (auto& action : taken)
            if (action)
                resolver->ReturnUnitAction(std::move(action));
        return Fail(in, why);
    };
    bool dangling = false;
    void* objectReference = ReadReference(in, TAG_OBJECT, dangling);
    Object* object = objectReference ? resolver->ResolveAIObject(objectReference) : nullptr;
    if (dangling || (objectReference && !object))
        return fail("the object it names is no AI object of the save");
    void* currentReference = ReadReference(in, UnitAction::TAG_GOAL, dangling);
    if (dangling)
        return fail("its current action is no action of the save");
    void* defaultReference = ReadReference(in, UnitAction::TAG_GOAL, dangling);
    UnitAction* fallback = nullptr;
    if (dangling)
        return fail("its default action is no action of the save");
    if (defaultReference) {
        taken.push_back(resolver->TakeUnitAction(defaultReference));
        fallback = taken.back().get();
        if (!fallback)
            return fail("its default action is no action of the save, or another plan's");
    }
    const qlr::uint count = in.ReadUInt32();
    // Every queued action is an object of its own in the save.
    if (in.HasReadError() || count > in.GetTOC().Count())
        return fail("the number of queued actions cannot be right");
    UnitAction* current = currentReference && currentReference == defaultReference ? fallback : nullptr;
    for (qlr::uint i = 0; i < count; ++i) {
        if (in.CheckEnd(in.GetCurrentObject()))
            return fail("the record ends within its queue");
        void* reference = ReadReference(in, UnitAction::TAG_GOAL, dangling);
        if (in.HasReadError())
            return fail("the record ends within its queue");
        taken.push_back(reference ? resolver->TakeUnitAction(reference) : nullptr);
        if (!taken.back())
            return fail("a queued action is no action of the save, or another plan's");
        if (reference == currentReference)
            current = taken.back().get();
    }
    const bool hold = in.ReadBool();
    if (in.HasReadError())
        return fail("the record ends early");
    if (currentReference && !current)
        return fail("its current action is none of its own");
    SetObject(object);
    m_absorbed.clear();
    m_current = nullptr;
    m_actions.clear();
    auto it = taken.begin();
    m_default.reset();
    if (defaultReference)
        m_default = std::move(*it++);
    for (; it != taken.end(); ++it)
        m_actions.push_back(std::move(*it));
    m_current = current;
    m_hold = hold;
    return true;
}
