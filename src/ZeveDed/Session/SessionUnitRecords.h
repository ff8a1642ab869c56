// The unit records' and the carrier's deploy orders' services as the game
// object answers them: the unit entity spawned for a record's owner, the
// loading state, the network side and the client's request to the server,
// the time warp, the radio, the campaign's resurrection event and the
// islands. Installed for the game object's lifetime.
#pragma once

#include "ZeveDed/Entities/Records/UnitRecordSession.h"

class CGame;

class SessionUnitRecords : public game::UnitRecordSession {
public:
    explicit SessionUnitRecords(CGame& game);
    ~SessionUnitRecords() override;
    SessionUnitRecords(const SessionUnitRecords&) = delete;
    SessionUnitRecords& operator=(const SessionUnitRecords&) = delete;

    game::InteractiveEntity* SpawnUnit(game::EntityBasic& record, const qlr::Matrix43& at, bool exact,
                                       unsigned flags, unsigned traits) override;
    bool IsLoadingGame() override;
    bool IsClient() override;
    bool IsTimeWarp() override;
    void SendUnitSwitch(game::GameEntity* unit) override;
    void QueueRadio(int message) override;
    void RaiseAssemblyResurrect(game::EntityBasic& record) override;
    bool GetIslandCircle(qlr::Instance* island, const qlr::Vector3& near, qlr::Vector3& centre,
                         float& radius) override;

private:
    CGame& m_game;
};
