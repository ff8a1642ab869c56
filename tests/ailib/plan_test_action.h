// The actions and the owner the plan tests drive: an action that writes
// what happens to it into a shared log ("add A", "start A", "update A",
// "stop A", "gone A"), is done when told, and merges as told; an AI object
// with a motion channel whose behaviour and event sink note their calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIBehaviorFace.h"
#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/UnitAI/UnitAction.h"
#include "AILib/UnitAI/UnitActionMaker.h"

namespace plantest {

using Log = std::vector<std::string>;

class LoggedAction : public UnitAction {
public:
    // The save reader's constructor.
    LoggedAction() : UnitAction(KIND_MOVEMENT) {}
    LoggedAction(Log* log, std::string name, int kind = KIND_MOVEMENT)
        : UnitAction(kind), log(log), name(std::move(name))
    {
    }
    ~LoggedAction() override { Note("gone"); }

    void OnAdded() override { Note("add"); }
    bool IsDone() override { return done; }
    bool IsActive() override { return !done; }
    void Update(float) override { Note("update"); }
    void Start() override
    {
        UnitAction::Start();
        Note("start");
    }
    void Stop() override
    {
        // Whether it was running as it stopped.
        Note(IsRunning() ? "stop" : "stop idle");
        UnitAction::Stop();
    }
    AIGoal* Merge(AIGoal* next) override { return merge ? merge(next) : nullptr; }
    std::unique_ptr<UnitAction> Clone() const override
    {
        auto copy = std::make_unique<LoggedAction>(log, name + "'", GetKind());
        copy->value = value;
        return copy;
    }
    void Write(qlr::SerializeOutputAdapter& out) const override
    {
        UnitAction::Write(out);
        out.WriteString(qlr::CStr(name.c_str()));
        out.WriteInt32(value);
    }
    void Read(qlr::SerializeInputAdapter& in) override
    {
        UnitAction::Read(in);
        const char* read = in.ReadString();
        name = read ? read : "";
        value = in.ReadInt32();
    }
    void PostLoad() override { Note("postload"); }
    const char* GetTypeName() const override { return "LoggedAction"; }

    void Note(const char* what)
    {
        if (log)
            log->push_back(std::string(what) + " " + name);
    }

    Log* log = nullptr;
    std::string name;
    int value = 0;
    bool done = false;
    std::function<AIGoal*(AIGoal*)> merge;
};

// The name a test tells a logged action by, or "(none)".
inline std::string LoggedName(const UnitAction* action)
{
    return action ? static_cast<const LoggedAction*>(action)->name : "(none)";
}

// Makes LoggedActions by type name for a save's reader.
class LoggedActionMaker : public UnitActionMaker {
public:
    explicit LoggedActionMaker(Log* log) : log(log) {}
    std::unique_ptr<UnitAction> Create(const char* typeName) const override
    {
        if (!typeName || std::string(typeName) != "LoggedAction")
            return nullptr;
        auto action = std::make_unique<LoggedAction>();
        action->log = log;
        return action;
    }
    Log* log;
};

class NotingBehavior : public tideai::AIBehaviorFace {
public:
    explicit NotingBehavior(Log* log) : log(log) {}
    const char* GetName() const override { return "Noting"; }
    void Update() override {}
    void OnEnabledForAgent(Object*) override {}
    void OnDisabledForAgent(Object*) override {}
    void OnIdle(Object*) override { log->push_back("OnIdle"); }
    void OnAction(Object*) override { log->push_back("OnAction"); }
    Log* log;
};

class NotingSink : public tideai::AIEventSink {
public:
    explicit NotingSink(Log* log) : log(log) {}
    void OnActionDone(Object*, qlr::Instance*) override { log->push_back("OnActionDone"); }
    void OnPlanEmpty(Object*) override { log->push_back("OnPlanEmpty"); }
    Log* log;
};

// A manager (for the sink and the tickets) and one object with a motion
// channel, its behaviour noting into the log.
struct PlanWorld {
    PlanWorld() : manager(nullptr), behavior(&log)
    {
        manager.SetEventSink(std::make_unique<NotingSink>(&log));
        object = new Object(1, nullptr);
        auto channel = std::make_unique<ControlChannel>(ControlChannel::kMotion);
        channel->SetInput(std::make_unique<MoveTarget>());
        object->AddChannel(channel.release());
        object->SetBehavior(&behavior);
        // A new object is idle: the behaviour heard so as it was set.
        log.clear();
    }
    ~PlanWorld()
    {
        object->SetBehavior(nullptr);
        object->ReleaseReference();
    }
    PlanWorld(const PlanWorld&) = delete;
    PlanWorld& operator=(const PlanWorld&) = delete;

    std::unique_ptr<LoggedAction> Make(const std::string& name, int kind = UnitAction::KIND_MOVEMENT)
    {
        return std::make_unique<LoggedAction>(&log, name, kind);
    }
    MoveTarget& Request() { return static_cast<MoveTarget&>(*object->GetChannel(0)->GetInput()); }
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }

    Log log;
    tideai::AIManager manager;
    NotingBehavior behavior;
    Object* object = nullptr;
};

} // namespace plantest
