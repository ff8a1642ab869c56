// One AI event on the game's deferred-call queue: the listener's handler
// (a member-call holder, freed with the call) and the event's arguments as
// the call keeps them until it runs. An AI object is kept by a reference
// (ObjectRef), a script object by a reference of its own taken through its
// instance hooks and checked against its serial before it is handed on (a
// script object that went meanwhile is handed on as null), a text by a
// copy. The references go when the queue deletes the call, after it ran or
// when it was dropped unrun.
#pragma once

#include <chrono>
#include <string>
#include <tuple>
#include <utility>

#include "AILib/MemberCallHolder.h"
#include "AILib/Object.h"
#include "AILib/ObjectRef.h"
#include "ZeveDed/AI/AIEventClock.h"
#include "ZeveDed/AI/AIEventInstance.h"
#include "common/qlr_memoryallocator.h"
#include "core/qlr_callqueue.h"

namespace game {

// How an argument of a handler is kept by its call.
template <class T> struct AIEventArg {
    using Kept = T;
    static T Pass(const Kept& kept) { return kept; }
};
template <> struct AIEventArg<Object*> {
    using Kept = ObjectRef;
    static Object* Pass(const Kept& kept) { return kept.Get(); }
};
template <> struct AIEventArg<qlr::Instance*> {
    using Kept = AIEventInstance;
    static qlr::Instance* Pass(const Kept& kept) { return kept.Get(); }
};
template <> struct AIEventArg<const char*> {
    using Kept = std::string;
    static const char* Pass(const Kept& kept) { return kept.c_str(); }
};

template <class... Args> class AIEventCall : public qlr::ActionBase {
public:
    QLR_SMALLBLOCK_OPERATORS

    // The call owns the holder. The clock (none: not timed) outlives the
    // call: it is the listener whose calls these are.
    template <class... Given>
    AIEventCall(MemberCallHolder<Args...>* holder, AIEventClock* clock, Given&&... args)
        : m_holder(holder), m_clock(clock), m_args(std::forward<Given>(args)...)
    {
    }
    AIEventCall(const AIEventCall&) = delete;
    AIEventCall& operator=(const AIEventCall&) = delete;
    ~AIEventCall() override { delete m_holder; }

    void Call() override
    {
        if (!m_holder)
            return;
        const auto start = std::chrono::steady_clock::now();
        std::apply([this](const auto&... kept) { m_holder->Invoke(AIEventArg<Args>::Pass(kept)...); }, m_args);
        if (m_clock)
            m_clock->CountRun(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

private:
    MemberCallHolder<Args...>* m_holder;
    AIEventClock* m_clock;
    std::tuple<typename AIEventArg<Args>::Kept...> m_args;
};

} // namespace game
