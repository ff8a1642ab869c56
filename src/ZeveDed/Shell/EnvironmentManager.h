// The environment manager: made by the game script set-up before the game
// object, deleted with the game scripts. The session reaches it through
// GetEnvironmentManager for the game world's steps and the environment of
// the worlds it loads and destroys.
#pragma once

#include <string>
#include <vector>

#include "math/qlr_vector.h"

class CarrierListener;

namespace qlr {
class BaseWorld;
class Entity;
class XEnvironmentVolume;
}

class EnvironmentManager {
public:
    // The modes of the action view and the map, and leaving the world.
    static constexpr int ModeAction = 1;
    static constexpr int ModeMap = 2;
    static constexpr int ModeLeaveWorld = 7;

    // What a saved game keeps of the manager, in the order of its block:
    // the indoor state, the mode, a further value and a name of its own.
    struct SavedState {
        bool indoor = false;
        unsigned mode = 0;
        unsigned value = 0;
        std::string name;
    };

    virtual ~EnvironmentManager() = default;
    // The game world's own steps: its preparation as a game world, the
    // post-processing of the menu and action worlds, the hooks after its
    // load and after it is shown, and its world-event handler.
    virtual bool IsGameWorldPrepared(qlr::BaseWorld* world) const = 0;
    virtual void PrepareGameWorld(qlr::BaseWorld* world) = 0;
    virtual void SetUpMenuPostProcess(qlr::BaseWorld* world) = 0;
    virtual void AfterWorldLoad(qlr::BaseWorld* world) = 0;
    virtual void AfterWorldDisplay(qlr::BaseWorld* world) = 0;
    virtual void ClearWorldEventHandler(qlr::BaseWorld* world) = 0;
    // The environment's mode (7 leaves the world), its weather, the owner
    // of the current island, the session's sound environment and the radio.
    virtual void SetMode(int mode) = 0;
    // A view's mode left (its leave step with the flags), and the action
    // world's post-processing of the action view.
    virtual void LeaveMode(int, unsigned) {}
    virtual void SetUpActionPostProcess(qlr::BaseWorld*) {}
    virtual void ClearWeather() = 0;
    virtual void UpdateIslandOwner() = 0;
    virtual void ReleaseSoundEnvironment() = 0;
    virtual void StopRadio() = 0;
    // The environment's frame in the action view, by t seconds.
    virtual void Step(float t) = 0;
    // The spawn points of the current world: their count, and the one at
    // an index (null outside the count).
    virtual int GetSpawnPointCount() const = 0;
    virtual qlr::Entity* GetSpawnPoint(int index) const = 0;
    // A spawn point enters the list once while the world plays and leaves
    // it when it is deleted.
    virtual void AddSpawnPoint(qlr::Entity* point) = 0;
    virtual void RemoveSpawnPoint(qlr::Entity* point) = 0;
    // Whether the weather darkens the sky (lights on).
    virtual bool IsDarkSky() const { return false; }
    // How far the weather lets a side (by its player's identifier) see
    // from a world position, in world units; false where no weather sets
    // a range.
    virtual bool GetVisibilityRange(unsigned, const qlr::Vector3&, float&) const { return false; }
    // The world's sound environment volumes: a tree whose root carries the
    // world's default environment; null without any.
    virtual const qlr::XEnvironmentVolume* GetSoundVolumes(qlr::BaseWorld*) const { return nullptr; }
    // The entities that receive the carrier's events, in the order they
    // registered; one registers once.
    virtual void AddCarrierListener(CarrierListener* listener) = 0;
    virtual void RemoveCarrierListener(CarrierListener* listener) = 0;
    virtual const std::vector<CarrierListener*>& GetCarrierListeners() const = 0;
    // The state a save writes, and taking it back from a loaded one.
    virtual SavedState GetSavedState() const { return {}; }
    virtual void RestoreSavedState(const SavedState&) {}
};

// The environment manager; null while none exists.
EnvironmentManager* GetEnvironmentManager();
void SetEnvironmentManager(EnvironmentManager* manager);
