// The water entity of an action world with a water surface, whose physics
// body the wheeled bodies take for their water plane. The water
// entity lives while its world does: its holder detaches it before the
// world unloads or loads again, while the physics that holds its body
// stands.
#pragma once

#include <memory>

namespace qlr {
class BaseWorld;
class PhysicsController;
} // namespace qlr

namespace game {
class GameEntity;
}

class WorldWater {
public:
    // The physics material of the water.
    static constexpr const char* LiquidMaterial = "material/liquid";

    WorldWater();
    ~WorldWater();
    WorldWater(const WorldWater&) = delete;
    WorldWater& operator=(const WorldWater&) = delete;

    // When the world has a water surface and a Bullet physics world that
    // knows the liquid material, makes its water entity with its body. The
    // water entity of a world attached before goes first. True when the
    // world has its water entity.
    bool Attach(qlr::BaseWorld* world);
    // The water entity goes with its body (the world it was attached to
    // must still stand with the same physics).
    void Detach();

    game::GameEntity* GetEntity() const { return m_entity.get(); }
    // The water entity's body, null without one.
    qlr::PhysicsController* GetBody() const;

private:
    std::unique_ptr<game::GameEntity> m_entity;
    qlr::BaseWorld* m_world = nullptr;
};
