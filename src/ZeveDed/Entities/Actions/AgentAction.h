// The game's unit actions: actions that reach the unit they drive, its
// components and the owners they act on through an ActionAgent (the AI
// object of the interactive entity that carries them out). Saved as every
// action is, the goal's part first; targets are read back only through a
// reader that vouches for them (AnchorResolver).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/TrackingLink.h"
#include "core/qlr_serialize.h"
#include "math/qlr_vector.h"

namespace game {

class ActionAgent;
class ReferenceAnchor;

class AgentAction : public ::UnitAction {
public:
    // The tags as a save's dump shows them ("AIPL", "AIGL", "INST",
    // "AIOB"): the writer puts a code's most significant byte first.
    static constexpr qlr::uint TAG_PLAN = AIGoal::TAG_PLAN;
    static constexpr qlr::uint TAG_ACTION = AIGoal::TAG_GOAL;
    static constexpr qlr::uint TAG_INSTANCE = qlr::MakeTypeCode('T', 'S', 'N', 'I');
    static constexpr qlr::uint TAG_AIOBJECT = qlr::MakeTypeCode('B', 'O', 'I', 'A');
    static constexpr std::uint32_t NO_TOKEN = 0xFFFFFFFFu;

    explicit AgentAction(int kind) : UnitAction(kind) {}

    bool IsActive() override { return !IsDone(); }
    // Running, and the movement component starts afresh.
    void Start() override;
    // The entities the action's record refers to, each with the tag of its
    // reference, so that a save can say which entities they are.
    struct SavedReference {
        qlr::uint tag;
        ReferenceAnchor* anchor;
    };
    virtual void CollectReferences(std::vector<SavedReference>&) const {}

    // The game's action of that class made with its default constructor
    // (those of the layers above through the chosen HigherActionMaker);
    // null for a name that is not one of the game's actions.
    static std::unique_ptr<AgentAction> Create(const char* className);
    // The game's action behind an action; null for another.
    static AgentAction* Of(UnitAction* action) { return dynamic_cast<AgentAction*>(action); }
    // Clone, as the game's action it is.
    std::unique_ptr<AgentAction> CloneAction() const;
    // A fresh request token: positive, from a counter masked to 31 bits.
    static std::uint32_t TakeToken();

    void SetAgent(ActionAgent* agent) { m_agent = agent; }
    ActionAgent* GetAgent() const { return m_agent; }
    int GetValue() const { return m_value; }

protected:
    // The unit's motion suppression (both when which is -1).
    void SuppressMotion(bool on, int which = 0);
    // The agent's path while the action runs, else the one point it heads
    // for; false without an agent or when nothing was added.
    bool CollectRoute(std::vector<qlr::Vector3>& points, const qlr::Vector3& destination) const;
    static void WriteTarget(qlr::SerializeOutputAdapter& out, qlr::uint tag, const TrackingRef<ReferenceAnchor>& target);
    static void ReadTarget(qlr::SerializeInputAdapter& in, qlr::uint tag, TrackingRef<ReferenceAnchor>& target);

    ActionAgent* m_agent = nullptr;
    int m_value = 0;

private:
    static std::atomic<std::uint32_t> s_tokens;
};

} // namespace game
