// A behaviour instance as the AI's behaviour registry holds it: named after
// the instance's script class, and the instance deleted with the entry.
// The instance belongs to the AI script module: once the module (with the
// class) is gone, the entry reaches nothing, and leaves the instance to the
// script memory it came from.
#pragma once

#include <string>

#include "AILib/AIBehaviorFace.h"

class Behavior;

class RegisteredBehavior : public tideai::AIBehaviorFace {
public:
    // The instance of a class made by BehaviorClass (null: an entry that
    // does nothing).
    explicit RegisteredBehavior(Behavior* behavior);
    ~RegisteredBehavior() override;
    RegisteredBehavior(const RegisteredBehavior&) = delete;
    RegisteredBehavior& operator=(const RegisteredBehavior&) = delete;

    const char* GetName() const override { return m_name.c_str(); }
    void Update() override;
    void OnEnabledForAgent(Object* object) override;
    void OnDisabledForAgent(Object* object) override;
    void OnIdle(Object* object) override;
    void OnAction(Object* object) override;

    // The instance while its class lives; null after.
    Behavior* GetBehavior() const;

private:
    Behavior* m_behavior;
    unsigned m_classSerial = 0;
    std::string m_name;
};
