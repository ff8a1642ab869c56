// A behaviour the AI objects name before the AI scripts' behaviours are
// bound: only its name, which an object takes up and a save keeps. One
// per name, kept in the AI library's behaviour registry (which owns it);
// it drives nothing, so its steps and the objects' notices pass.
#pragma once

#include <string>

#include "AILib/AIBehaviorFace.h"

namespace game {

class EntityAIBehaviour : public tideai::AIBehaviorFace {
public:
    // The registry's behaviour of the name, made and registered when it
    // has none; null for an empty name.
    static tideai::AIBehaviorFace* FindOrRegister(const std::string& name);

    const char* GetName() const override { return m_name.c_str(); }
    void Update() override {}
    void OnEnabledForAgent(Object*) override {}
    void OnDisabledForAgent(Object*) override {}
    void OnIdle(Object*) override {}
    void OnAction(Object*) override {}

private:
    explicit EntityAIBehaviour(std::string name) : m_name(std::move(name)) {}

    std::string m_name;
};

} // namespace game
