// A part placed in a world that emits projectiles by itself: a fixed gun, a
// laser beam, a stream of tracers, a one-shot effect the scripts trigger.
// It fires its Projectile row along its own first axis from an offset,
// once (a deferred call) or, started, continuously at "repeat" shots a
// second. A projectile that streams (tracers, lasers) is kept alive and fed
// shots instead of a new projectile for every shot.
#pragma once

#include <cstdint>
#include <memory>

#include "ZeveDed/Entities/Parts/CPart.h"
#include "math/qlr_vector.h"
#include "world/qlr_entityref.h"

struct CProjectileTemplate;

namespace game {

class Projectile;
struct LaunchRecord;

class ProjectileCaster : public CPart {
public:
    // The identifiers of the Type rows of the tracers and lasers: their
    // projectile is kept and fed shots.
    static constexpr int TRACER_TYPE = 1;
    static constexpr int LASER_TYPE = 2;
    static constexpr int BEAM_TYPE = 10311;

    ProjectileCaster(const qlr::Class* cls, const qlr::EntitySource* source);
    ~ProjectileCaster() override;

    // The part's set-up, the Component row once more, "offset", "range",
    // "repeat", the Perish row of an expiring part ("perish"), the
    // Projectile row ("projectile") and the physics. A streaming row
    // without "repeat" is warned of.
    void InitParentFromSource(const qlr::EntitySource* source) override;
    // A streaming caster counts its shots at "repeat" a second (the first
    // at once), feeds them and advances its stream; then the pending
    // "OnContact".
    void EOnFrame(qlr::Entity* other, int extra) override;
    // The part's activation, then a started caster starts again.
    void Activate() override;
    // A started caster stops and stays marked started; then the part's.
    void Deactivate() override;

    // ---- the operations (and natives)
    // Streaming: frame events on (unless deactivated) and started; else a
    // single deferred shot (unless deactivated). Without a Projectile row
    // only a warning.
    void Start();
    // The stream is stopped and deleted; frame events off; not started.
    void Stop();
    // A deferred emission under the caster's key, without the exclusive
    // mark: several may wait at once.
    void FireOnce();
    // Later emissions start at the world point; then FireOnce.
    void EmitOnceAt(const qlr::Vector3& point);
    // One emission: along the first axis for "range" (1 when 0) from the
    // emission point (offset in the caster's frame, or the world point
    // set), handed to the stream or spawned (a tracer or laser becomes the
    // stream); then "OnProjectileEmit". Nothing without a Projectile row.
    void Emit();

    // ---- state
    bool IsStarted() const { return m_started; }
    float GetRange() const { return m_range; }
    float GetProgress() const { return m_progress; }
    float GetRepeat() const { return m_repeat; }
    const qlr::Vector3& GetOffset() const { return m_offset; }
    const qlr::Vector3& GetEmitPoint() const { return m_emitPoint; }
    const CProjectileTemplate* GetProjectileRow() const { return m_projectile; }
    Projectile* GetStream() const;
    // Whether the row's Type streams.
    bool Streams() const;

    // ---- the save record: the part record, then bool started, f32 range,
    // f32 progress, f32 repeat, the offset and the emission point (three
    // f32 each), u32 the Projectile row's id (-1: none). A started caster
    // starts again once loaded.
    using CPart::Serialize;
    void Serialize(qlr::SerializeOutputAdapter& out) override;

protected:
    bool ReadPartTail(qlr::SerializeInputAdapter& in) override;
    void TakePartTail() override;

private:
    // The shot of an origin along the axis to the end.
    static LaunchRecord ShotOf(const qlr::Vector3& origin, const qlr::Vector3& end, const qlr::Vector3& axis);

    bool m_started = false;
    float m_range = 0.0f;
    float m_progress = 0.0f;
    float m_repeat = 0.0f;
    qlr::Vector3 m_offset = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 m_emitPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    const CProjectileTemplate* m_projectile = nullptr;
    qlr::EntityRef m_stream;

    // What a load read, taken with the part record.
    struct Saved {
        bool started = false;
        float range = 0.0f;
        float progress = 0.0f;
        float repeat = 0.0f;
        qlr::Vector3 offset = qlr::Vector3(0.0f, 0.0f, 0.0f);
        qlr::Vector3 emitPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
        int projectile = -1;
    };
    std::unique_ptr<Saved> m_saved;
};

} // namespace game
