// The single-object handler of an AI object as far as the game is built:
// it runs the object's plan (its update) and follows the target of its
// attack (its after-update step), is active while the object is enabled,
// and its record in a save is the "SingleObjectHandler" block that names
// the object and its plan. The object keeps it as a member and names it
// as its handler while it has one.
#pragma once

#include "AILib/AIHandlerFace.h"

namespace game {

class EntityAI;

class EntityAIHandler : public tideai::AIHandlerFace {
public:
    static constexpr const char* ClassName = "SingleObjectHandler";

    explicit EntityAIHandler(EntityAI& ai) : m_ai(ai) {}
    EntityAIHandler(const EntityAIHandler&) = delete;
    EntityAIHandler& operator=(const EntityAIHandler&) = delete;

    bool HasParent() const override { return false; }
    bool IsActive() const override;
    void Update(float timeSlice) override;
    void AfterUpdate() override;
    // The target a read record named is taken.
    void AfterLoad() override;
    const char* GetClassName() const override { return ClassName; }
    void Write(qlr::SerializeOutputAdapter& out) override;

private:
    EntityAI& m_ai;
};

} // namespace game
