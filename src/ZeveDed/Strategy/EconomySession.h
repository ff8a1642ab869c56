// What the storages and the production ask of the game session: the script
// events "OnItemProduced" (item, count) and "OnCarrierStorage" (source kind,
// item, count requested), raised only for the local side. The game object
// implements it; without a game (Get answers null) nothing is raised.
#pragma once

class EconomySession {
public:
    virtual ~EconomySession() = default;

    static EconomySession* Get();

    virtual void OnItemProduced(int item, int count) = 0;
    virtual void OnCarrierStorage(int source, int item, int count) = 0;
};
