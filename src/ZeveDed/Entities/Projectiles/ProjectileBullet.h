// Hitscan bullets: the hit of a shot is found and handed to the hit
// processing the moment the shot is added, and what flies afterwards is a
// streak. One bullet entity serves one firing weapon as its barrel's stream
// and draws up to 16 streaks at once, a ring whose 17th shot takes the
// oldest slot, as one procedural mesh of the material "streak_b". Stopped,
// it lets the streaks in flight finish, then hides and sleeps until the next
// shot wakes it. It never deletes itself; its weapon does.
#pragma once

#include <array>

#include "ZeveDed/Entities/Projectiles/BulletShot.h"
#include "ZeveDed/Entities/Projectiles/Projectile.h"

namespace qlr {
class MeshObject;
}

namespace game {

class ProjectileBullet : public Projectile {
public:
    static constexpr int SHOTS = 16;
    static constexpr unsigned MESH_VERTICES = 8u * SHOTS;
    static constexpr const char* MATERIAL = "streak_b";
    // The shot's trace: flags, layer and fourth word.
    static constexpr qlr::uint TRACE_FLAGS = 1394;
    static constexpr qlr::uint TRACE_LAYER = 2;
    static constexpr qlr::uint TRACE_VALUE = 4;
    // The distance at which the spread's offset reaches the weapon's spread.
    static constexpr float SPREAD_DISTANCE = 3200.0f;
    // NextShot after Stop.
    static constexpr int STOPPED = -1;

    ProjectileBullet(const qlr::Class* cls, const qlr::EntitySource* source);
    ~ProjectileBullet() override;

    // The spawn routine of the class object of cls: no bullet when the
    // record's origin is its end point; otherwise an instance with owner,
    // weapon and target (checked once) and launched. The weapon adds the
    // first shot.
    static Projectile* SpawnStream(qlr::Class* cls, GameEntity* owner, GameEntity* weapon, GameEntity* target,
                                   const LaunchRecord& launch, const ProjectileImpactInfo* info);

    // ---- the projectile's operations
    // Takes the record and the impact record, makes the streak mesh its
    // visual object, shows and activates the entity.
    void Launch(const LaunchRecord& launch, const ProjectileImpactInfo* info) override;
    // One shot: wakes a stopped bullet, spreads the end point, traces the
    // shot and hands a hit to the hit processing at once, then fills the
    // ring's next slot.
    void AddShot(const LaunchRecord& launch) override;
    // The streaks in flight finish; answers true.
    bool Stop() override;
    bool IsContinuous() override { return true; }

    // ---- the game entity's operations
    // The streaks' geometry, then each live streak runs on.
    void EOnFrame(qlr::Entity* other, int extra) override;
    bool HasEditableData() override { return false; }
    void CleanUp() override;
    // The game entity's set-up runs later, on the game's deferred calls.
    void InitFromSource(const qlr::EntitySource* source) override;

    // ---- what it holds
    const BulletShot& GetShot(int slot) const { return m_shots[static_cast<std::size_t>(slot)]; }
    int GetNextShot() const { return m_nextShot; }
    // The streak mesh shown, null without one.
    qlr::MeshObject* GetMesh() const;
    // The vertex positions of the last frame step, 8 per slot.
    const std::array<qlr::Vector3, MESH_VERTICES>& GetVertices() const { return m_vertices; }

    // One frame step with the time slice and the camera's position.
    void Step(float dt, const qlr::Vector3& camera);

private:
    // Draws one live slot into its eight vertices; the head and tail as
    // the streak has run, with the growth of a new streak.
    void DrawSlot(BulletShot& shot, float dt, const qlr::Vector3& camera, qlr::Vector3* out) const;
    void WriteMesh();
    // Hidden and asleep once the last streak ran out after Stop.
    void Sleep();

    std::array<BulletShot, SHOTS> m_shots{};
    int m_nextShot = 0;
    std::array<qlr::Vector3, MESH_VERTICES> m_vertices{};
};

} // namespace game
