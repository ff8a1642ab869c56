// How a handler's record turns the references it reads into the objects the
// load made. A reference counts only when the save filed the object under
// the tag the record expects ("AIHN", "AIOB", "AIPL"); the objects then are
// the ones the save reader made for those tags: handlers, AI objects and
// plans of the AI library as this base takes them. A game whose AI objects
// are saved as records of its own answers ObjectFor with the AI object
// such a record stands for.
//
// A plan and a child handler are owned by the record that claims them: a
// second claim of the same one is refused, so no object gets two owners.
// The claims belong to one load.
#pragma once

#include <cstdint>
#include <memory>
#include <set>

namespace qlr {
class Instance;
class SerializeInputAdapter;
} // namespace qlr

class AIPlan;
class Object;
class ObjectHandlerBase;

class HandlerLoadResolver {
public:
    HandlerLoadResolver() = default;
    virtual ~HandlerLoadResolver() = default;
    HandlerLoadResolver(const HandlerLoadResolver&) = delete;
    HandlerLoadResolver& operator=(const HandlerLoadResolver&) = delete;

    // Reads one reference; null for a null reference, for one the save does
    // not hold or did not make, and for one filed under another tag. A
    // reference cut short sets the adapter's read error.
    static void* ReadCreated(qlr::SerializeInputAdapter& in, std::uint32_t tag);

    // The handler the reader made (an ObjectHandlerBase for "AIHN").
    virtual ObjectHandlerBase* HandlerFor(void* created) const;
    virtual Object* ObjectFor(void* created) const;
    virtual AIPlan* PlanFor(void* created) const;
    // The script instance of a destroy callback: one the save filed as an
    // AI manager's custom instance ("CSTM", InstanceTag).
    virtual qlr::Instance* InstanceFor(void* created) const;
    static std::uint32_t InstanceTag();

    // The plan or child handler for its one owner; null once claimed.
    virtual std::unique_ptr<AIPlan> ClaimPlan(void* created);
    ObjectHandlerBase* ClaimHandler(void* created);
    bool IsClaimed(const void* created) const { return m_claimed.count(created) != 0; }

private:
    // Only compared, never read through.
    std::set<const void*> m_claimed;
};
