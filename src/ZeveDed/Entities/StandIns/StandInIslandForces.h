// The island AI's forces until the island AI takes them: groups formed by
// name and nominal strength, each holding the entities whose AI objects its
// handler drives. A member counts while its entity exists and still has its
// AI object (a destroyed unit's goes with its AI).
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/TrackingLink.h"
#include "ZeveDed/Entities/IslandForces.h"

namespace game {

class InteractiveEntity;

class StandInIslandForces : public IslandForces {
public:
    // Forms a group; answers its index.
    size_t AddGroup(const std::string& name, float nominalStrength);
    // The entity joins the group's handler; false for no such group or no
    // entity.
    bool AddMember(size_t group, InteractiveEntity* entity);
    size_t GetGroupCount() const { return m_groups.size(); }

    std::vector<Group> GetGroups() override;
    void Clear() override { m_groups.clear(); }

private:
    struct Formed {
        std::string name;
        float nominalStrength = 0.0f;
        std::list<TrackingRef<InteractiveEntity>> members;
    };
    std::vector<std::unique_ptr<Formed>> m_groups;
};

} // namespace game
