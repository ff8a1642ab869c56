// Stand-in: the environment manager and the game world's steps, recorded.
// A world counts as prepared as a game world once it was prepared. Its
// saved state holds the last mode it was set to; the rest of the block
// comes back as a save had it. Its weather gives a visibility range once
// one is set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

#include "ZeveDed/Shell/EnvironmentManager.h"

namespace gamestandins {

class StandInEnvironmentManager : public EnvironmentManager {
public:
    bool IsGameWorldPrepared(qlr::BaseWorld* world) const override;
    void PrepareGameWorld(qlr::BaseWorld* world) override;
    void SetUpMenuPostProcess(qlr::BaseWorld* world) override;
    void AfterWorldLoad(qlr::BaseWorld* world) override;
    void AfterWorldDisplay(qlr::BaseWorld* world) override;
    void ClearWorldEventHandler(qlr::BaseWorld* world) override;
    void SetMode(int mode) override;
    void ClearWeather() override;
    void UpdateIslandOwner() override;
    void ReleaseSoundEnvironment() override;
    void StopRadio() override;
    // Counted, not recorded: it runs every frame.
    void Step(float) override { ++m_steps; }
    unsigned GetStepCount() const { return m_steps; }
    // The spawn points as they were added.
    int GetSpawnPointCount() const override { return int(m_spawnPoints.size()); }
    qlr::Entity* GetSpawnPoint(int index) const override
    {
        return index >= 0 && index < GetSpawnPointCount() ? m_spawnPoints[size_t(index)] : nullptr;
    }
    void AddSpawnPoint(qlr::Entity* point) override
    {
        if (point && std::find(m_spawnPoints.begin(), m_spawnPoints.end(), point) == m_spawnPoints.end())
            m_spawnPoints.push_back(point);
    }
    void RemoveSpawnPoint(qlr::Entity* point) override
    {
        m_spawnPoints.erase(std::remove(m_spawnPoints.begin(), m_spawnPoints.end(), point), m_spawnPoints.end());
    }
    bool IsDarkSky() const override { return m_darkSky; }
    // The weather's visibility range, the same for every side and place
    // (none until set).
    bool GetVisibilityRange(unsigned, const qlr::Vector3&, float& range) const override
    {
        if (m_hasVisibility)
            range = m_visibilityRange;
        return m_hasVisibility;
    }
    const qlr::XEnvironmentVolume* GetSoundVolumes(qlr::BaseWorld*) const override { return m_soundVolumes; }
    void AddCarrierListener(CarrierListener* listener) override;
    void RemoveCarrierListener(CarrierListener* listener) override;
    const std::vector<CarrierListener*>& GetCarrierListeners() const override { return m_carrierListeners; }
    SavedState GetSavedState() const override { return m_saved; }
    void RestoreSavedState(const SavedState& state) override;
    bool m_darkSky = false;
    bool m_hasVisibility = false;
    float m_visibilityRange = 0.0f;
    const qlr::XEnvironmentVolume* m_soundVolumes = nullptr;

private:
    std::vector<qlr::Entity*> m_spawnPoints;
    std::vector<CarrierListener*> m_carrierListeners;
    // By the world's serial (0: none): a world made later in the memory of
    // one released without this being told is not prepared.
    std::set<unsigned> m_prepared;
    unsigned m_steps = 0;
    SavedState m_saved;
};

} // namespace gamestandins
