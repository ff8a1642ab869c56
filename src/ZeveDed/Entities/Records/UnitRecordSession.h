// What the unit records and the carrier's deploy orders ask of the game
// object beyond the interactive entities' session: the unit entity of a
// record spawned for its owner, whether a saved game is loading, whether
// this machine is a network client and the request to the server that a
// unit leave its bay, whether a time warp runs, the radio's queue, the
// campaign's resurrection event and the islands a record may be docked at.
// The game object installs its own for its lifetime; without one the
// records spawn nothing and report nothing.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Instance;
class Matrix43;
} // namespace qlr

namespace game {

class EntityBasic;
class GameEntity;
class InteractiveEntity;

class UnitRecordSession {
public:
    virtual ~UnitRecordSession() = default;

    // The session installed (null: none).
    static UnitRecordSession* Get();
    // Null takes it back.
    static void Install(UnitRecordSession* session);

    // The record's unit entity for the record's owner, at the matrix
    // (exactly at it when exact is set), with the creation and trait flags;
    // the record adopts it. Null when the game refuses.
    virtual InteractiveEntity* SpawnUnit(EntityBasic& record, const qlr::Matrix43& at, bool exact, unsigned flags,
                                         unsigned traits) = 0;
    virtual bool IsLoadingGame() = 0;
    virtual bool IsClient() = 0;
    // A time warp runs (faster than normal, engaged, not stopping).
    virtual bool IsTimeWarp() = 0;
    // The request to the server that the unit leave its bay.
    virtual void SendUnitSwitch(GameEntity* unit) = 0;
    // A radio message of the local player by its id.
    virtual void QueueRadio(int message) = 0;
    // The campaign's "OnAssemblyResurrect" with the record (nothing outside
    // a campaign).
    virtual void RaiseAssemblyResurrect(EntityBasic& record) = 0;
    // The centre and radius of an island (its script object; null: the
    // island nearest to the point); false for none.
    virtual bool GetIslandCircle(qlr::Instance* island, const qlr::Vector3& near, qlr::Vector3& centre,
                                 float& radius) = 0;
};

} // namespace game
