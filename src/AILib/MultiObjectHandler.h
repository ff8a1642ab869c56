// A handler of handlers: every order goes to each child (an action as a
// clone of its own), and its objects are its children's, in order. It owns
// its children; a child's parent is this handler and the child is not one
// of the AI manager's top-level handlers. It registers itself with the
// AI manager when it is made without a parent.
//
// Save record: the base's, then the number of children and, for each, an
// "AIHN" reference followed by the child embedded ("AIHN" with its class
// name). Reading adds each child and takes it out of the manager's list,
// where it put itself when it was made.
#pragma once

#include <memory>
#include <vector>

#include "AILib/ObjectHandlerBase.h"

class MultiObjectHandler : public ObjectHandlerBase {
public:
    static constexpr const char* kClassName = "MultiObjectHandler";

    explicit MultiObjectHandler(const char* className = kClassName);
    // Made as the parent's child (the parent's AddChild is the caller's).
    MultiObjectHandler(ObjectHandlerBase* parent, const char* className);
    // Destroy callbacks first, then every child.
    ~MultiObjectHandler() override;

    // Appends the handler (owned from here; null, this handler and one
    // already there change nothing). The caller sets the child's parent.
    virtual void AddChild(ObjectHandlerBase* handler);
    // Takes the handler out of the children (not deleted: the caller's).
    virtual void RemoveChild(ObjectHandlerBase* handler);
    // Null before the first AddChild.
    const std::vector<ObjectHandlerBase*>* GetChildren() const { return m_children.get(); }

    void Update(float timeSlice) override;
    void UpdateCombat() override;
    void Retarget() override;
    void PlanAction(UnitAction* action, bool append, bool replace) override;
    void ClearAllActions() override;
    bool HasActions() const override;
    void GetPosition(qlr::Vector3& out) const override;
    void CollectFoes(std::vector<Object*>& out) const override;
    void CollectAllies(std::vector<Object*>& out) const override;
    void SetStance(int stance) override;
    void SetBehavior(const char* name) override;
    void ClearBehavior() override;
    void SetCombatBehavior(int value) override;
    bool IsSingle() const override { return false; }
    bool IsUnit() const override { return false; }
    bool Contains(const ObjectHandlerBase* handler) const override;
    bool HasMembers() const override { return m_children && !m_children->empty(); }
    bool IsAlive() const override;
    void BuildObjectList(std::vector<Object*>& out) const override;
    int CountObjects() const override;
    void PostLoad() override;

    void Write(qlr::SerializeOutputAdapter& out) override;
    bool Read(qlr::SerializeInputAdapter& in, HandlerLoadResolver& resolver) override;

private:
    // Copies: a child's step may change the children.
    std::vector<ObjectHandlerBase*> Children() const;

    std::unique_ptr<std::vector<ObjectHandlerBase*>> m_children;
};
