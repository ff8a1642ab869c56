// An AI object's action plan: the queue of unit actions the object carries
// out one after the other, and the default action it runs when the queue
// is empty or the plan is held. The plan owns every queued action and the
// default action; `current` is the action started last and not stopped
// since (the front of the queue, the default action, or null) and owns
// nothing. The plan counts a reference on its object.
//
// Every AI tick the object's handler asks the plan for its current action
// (SelectCurrent) and updates it. A selection merges neighbouring actions,
// reports and drops the actions that are done (the event sink hears
// OnActionDone, and OnPlanEmpty when the queue runs dry), and starts the
// front action, or the default action when nothing is queued; the
// object's behaviour hears OnIdle when the default action takes over and
// OnAction when a queued action takes over from it.
//
// An action a merge takes out of the queue is neither stopped nor
// destroyed by the merge: the plan keeps it aside (`current` may still
// name it until the selection that merged it ends) and destroys it at the
// end of that selection.
//
// Saved as "AIPL": the object ("AIOB"), the current and the default action
// ("AIGL" references), the default action embedded as "AIGL" under its
// type name, the number of queued actions and each as a reference followed
// by the action embedded, then the hold flag.
#pragma once

#include <memory>
#include <vector>

#include "AILib/UnitAI/ActionPlan.h"
#include "core/qlr_serialize.h"

class Object;
class UnitAction;

class AIPlan final : public ActionPlan {
public:
    static constexpr qlr::uint TAG_OBJECT = qlr::MakeTypeCode('B', 'O', 'I', 'A');

    // An empty plan: no default, nothing current, not held.
    explicit AIPlan(Object* object);
    // Stops `current`, destroys the default and every queued action, and
    // lets the object go.
    ~AIPlan();
    AIPlan(const AIPlan&) = delete;
    AIPlan& operator=(const AIPlan&) = delete;

    ChannelOwner* GetActionOwner() const override;
    // From the AI manager's counter; -1 without a manager.
    int NewTicket() override;

    // Destroys the previous default action and takes this one.
    void SetDefaultAction(std::unique_ptr<UnitAction> action);
    void Append(std::unique_ptr<UnitAction> action);
    // Takes the action and puts it at the front. A queued front action is
    // stopped first; with dropFront it is destroyed too and nothing is
    // current.
    void InsertFront(std::unique_ptr<UnitAction> action, bool dropFront);
    // Stops `current` unless it is the default action, then destroys every
    // queued action without stopping it.
    void Clear();
    // A queued action is taken out, stopped and destroyed; any other is
    // left alone.
    void RemoveAction(UnitAction* action);
    // Drops the front action (stopped, destroyed) and starts the next one,
    // which it answers; the default action when nothing is left. `current`
    // is not set to the action it starts.
    UnitAction* AdvanceToNext();
    // Stops `current` and forgets it; it stays queued and the next
    // selection starts it again.
    void SuspendCurrent();
    // `current`; under hold (unless ignoreHold) the default action or
    // null; the default action only when withDefault.
    UnitAction* GetActiveAction(bool withDefault, bool ignoreHold) const;
    // The tick's selection; answers the action to update, null for none.
    UnitAction* SelectCurrent();
    // The tick: the selection, then the selected action's update.
    void Update(float timeSlice);
    // Empties the queue (destroying its actions) and appends a clone of
    // every action queued in the other plan, in order.
    void CopyFrom(const AIPlan& other);
    // After a save has been read whole: every action of the plan hears
    // PostLoad (the default action, then the queue in order).
    void PostLoad();

    void Write(qlr::SerializeOutputAdapter& out) const;
    // Reads the record through the reader's AIPlanResolver: false (the
    // plan unchanged but for what it took) when the reader is none, a
    // reference names nothing the reader made, an action is claimed twice,
    // or the count cannot fit the record.
    bool Read(qlr::SerializeInputAdapter& in);

    Object* GetObject() const { return m_object; }
    UnitAction* GetDefaultAction() const { return m_default.get(); }
    UnitAction* GetCurrent() const { return m_current; }
    bool HasActions() const { return !m_actions.empty(); }
    size_t GetActionCount() const { return m_actions.size(); }
    // Null outside 0 <= index < count.
    UnitAction* GetAction(int index) const;
    bool IsHeld() const { return m_hold; }
    void SetHold(bool hold) { m_hold = hold; }

private:
    void Take(UnitAction& action);
    // Step 1 of a selection: the default action takes over.
    UnitAction* SwitchToDefault();
    void MergeNeighbours();
    void SetObject(Object* object);

    std::vector<std::unique_ptr<UnitAction>> m_actions;
    std::unique_ptr<UnitAction> m_default;
    UnitAction* m_current = nullptr;
    Object* m_object = nullptr;
    bool m_hold = false;
    // The actions merges took out during the running selection.
    std::vector<std::unique_ptr<UnitAction>> m_absorbed;
};
