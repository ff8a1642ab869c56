// The spawn layer an entity belongs to. A world's entity file may place
// entities on numbered layers; the game runs one layer at a time, and an
// entity on layer 0 belongs to all of them.
#pragma once

namespace qlr {
class EntitySource;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class SerializeReadRun;
} // namespace qlr

class SpawnLayerLink {
public:
    virtual ~SpawnLayerLink() = default;

    virtual int GetSpawnLayer() const { return m_spawnLayer; }
    // True on layer 0 or on the game's current layer (0 without a game).
    virtual bool IsInCurrentSpawnLayer() const;
    // One unsigned 32-bit value.
    virtual void Read(qlr::SerializeInputAdapter& in);
    // The same value as a run's next.
    void Read(qlr::SerializeReadRun& in);
    virtual void Write(qlr::SerializeOutputAdapter& out) const;

    // The integer key "spawnlayer" (default 0); nothing without a source.
    void ReadSpawnLayer(const qlr::EntitySource* source);

private:
    int m_spawnLayer = 0;
};
