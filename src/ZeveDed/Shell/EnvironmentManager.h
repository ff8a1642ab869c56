// The environment manager: made by the game script set-up before the game
// object, deleted with the game scripts. Nothing of the shell asks it
// anything yet; the session's parts reach it through GetEnvironmentManager.
#pragma once

class EnvironmentManager {
public:
    virtual ~EnvironmentManager() = default;
};

// The environment manager; null while none exists.
EnvironmentManager* GetEnvironmentManager();
void SetEnvironmentManager(EnvironmentManager* manager);
