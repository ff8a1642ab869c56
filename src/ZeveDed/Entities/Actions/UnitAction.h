// One step of a unit's plan: the plan activates its first unfinished
// action, updates it every AI tick and removes it once it reports that it
// is finished. The plan's AI object is the action's agent. Actions are
// saved inside their plan under "AIGL" by class name, the base's data
// (the plan reference and the two flag bits) first, and made again by
// class name when a plan is read. Targets are read back only through a
// reader that vouches for them (AnchorResolver).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeveDed/Entities/TrackingLink.h"
#include "core/qlr_serialize.h"
#include "math/qlr_vector.h"

namespace game {

class ActionAgent;
class ReferenceAnchor;

class UnitAction {
public:
    // The tags as a save's dump shows them ("AIPL", "AIGL", "INST",
    // "AIOB"): the writer puts a code's most significant byte first.
    static constexpr qlr::uint TAG_PLAN = qlr::MakeTypeCode('L', 'P', 'I', 'A');
    static constexpr qlr::uint TAG_ACTION = qlr::MakeTypeCode('L', 'G', 'I', 'A');
    static constexpr qlr::uint TAG_INSTANCE = qlr::MakeTypeCode('T', 'S', 'N', 'I');
    static constexpr qlr::uint TAG_AIOBJECT = qlr::MakeTypeCode('B', 'O', 'I', 'A');
    static constexpr std::uint32_t NO_TOKEN = 0xFFFFFFFFu;
    // Flag bits.
    static constexpr std::uint8_t PLAN_FLAG = 1;
    static constexpr std::uint8_t ACTIVE = 2;

    explicit UnitAction(int kind) : m_kind(kind) {}
    virtual ~UnitAction() = default;
    UnitAction(const UnitAction&) = delete;
    UnitAction& operator=(const UnitAction&) = delete;

    virtual void Begin() {}
    virtual bool IsFinished() = 0;
    virtual bool IsRunning() { return !IsFinished(); }
    // One AI tick.
    virtual void Update() = 0;
    // Active, and the movement component starts afresh.
    virtual void Activate();
    virtual void Deactivate() { m_flags &= static_cast<std::uint8_t>(~ACTIVE); }
    // Actions are not merged.
    virtual bool Merge(UnitAction*) { return false; }
    virtual std::unique_ptr<UnitAction> Clone() const = 0;
    virtual void Read(qlr::SerializeInputAdapter& in);
    virtual void Write(qlr::SerializeOutputAdapter& out) const;
    virtual const char* GetClassName() const = 0;
    // Appends the positions the action will visit; true when it appended.
    virtual bool CollectWaypoints(std::vector<qlr::Vector3>& points) = 0;
    virtual qlr::Vector3 GetTargetPosition() = 0;
    // The entities the action's record refers to, each with the tag of its
    // reference, so that a save can say which entities they are.
    struct SavedReference {
        qlr::uint tag;
        ReferenceAnchor* anchor;
    };
    virtual void CollectReferences(std::vector<SavedReference>&) const {}

    // The action of that class made with its default constructor; null for
    // a name that is not an action's.
    static std::unique_ptr<UnitAction> Create(const char* className);
    // A fresh request token: positive, from a counter masked to 31 bits.
    static std::uint32_t TakeToken();

    void SetAgent(ActionAgent* agent) { m_agent = agent; }
    ActionAgent* GetAgent() const { return m_agent; }
    void SetPlan(const void* plan) { m_plan = plan; }
    const void* GetPlan() const { return m_plan; }
    int GetKind() const { return m_kind; }
    int GetValue() const { return m_value; }
    std::uint8_t GetFlags() const { return m_flags; }
    bool IsActive() const { return (m_flags & ACTIVE) != 0; }

protected:
    // The unit's motion suppression (both when which is -1).
    void SuppressMotion(bool on, int which = 0);
    // The agent's path while the action runs, else the one point it heads
    // for; false without an agent or when nothing was added.
    bool CollectRoute(std::vector<qlr::Vector3>& points, const qlr::Vector3& destination) const;
    static void WriteTarget(qlr::SerializeOutputAdapter& out, qlr::uint tag, const TrackingRef<ReferenceAnchor>& target);
    static void ReadTarget(qlr::SerializeInputAdapter& in, qlr::uint tag, TrackingRef<ReferenceAnchor>& target);

    ActionAgent* m_agent = nullptr;
    const void* m_plan = nullptr;
    std::uint8_t m_flags = 0;
    int m_kind;
    int m_value = 0;

private:
    static std::atomic<std::uint32_t> s_tokens;
};

} // namespace game
