// The damage-particle host of the fuzz programs whose records name particle
// definitions: it lists the definitions it is given under one type and
// makes no particle entity, so a record's effect reads and writes without a
// world.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ZeveDed/Shell/DamageParticleServices.h"

class FuzzDamageParticles : public DamageParticleServices {
public:
    FuzzDamageParticles(std::uint32_t type, std::vector<DamageParticleDefinition> definitions)
        : m_type(type), m_definitions(std::move(definitions))
    {
    }

    std::uint32_t GetType() const { return m_type; }
    const std::vector<DamageParticleDefinition>& GetDefinitions(int type) override
    {
        return type == int(m_type) ? m_definitions : m_none;
    }
    qlr::Entity* Spawn(qlr::Entity*, int, const qlr::Matrix43&, bool) override { return nullptr; }
    bool IsAttached(qlr::Entity*) override { return false; }
    void StartEmitter(qlr::Entity*, unsigned, unsigned) override {}
    unsigned GetKind(qlr::Entity*) override { return 0; }
    bool HasFinished(qlr::Entity*) override { return true; }
    void Restart(qlr::Entity*) override {}
    void Advance(qlr::Entity*, float) override {}
    void Finish(qlr::Entity*) override {}

private:
    std::uint32_t m_type;
    std::vector<DamageParticleDefinition> m_definitions;
    std::vector<DamageParticleDefinition> m_none;
};
