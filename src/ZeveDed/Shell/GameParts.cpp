// The chosen makers and the process-wide slots of the game's parts.
#include "ZeveDed/Shell/GameParts.h"

#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameNetwork.h"
#include "ZeveDed/Shell/InputManager.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "ZeveDed/Shell/UIManager.h"

namespace {

GameParts g_parts;

// The process-wide slot of a part of the game.
template <class Part> Part*& Slot()
{
    static Part* slot = nullptr;
    return slot;
}

} // namespace

void SetGameParts(const GameParts& parts)
{
    g_parts = parts;
}

const GameParts& GetGameParts()
{
    return g_parts;
}

GameApplication* GetGameApplication()
{
    return Slot<GameApplication>();
}

void SetGameApplication(GameApplication* application)
{
    Slot<GameApplication>() = application;
}

Achievements* GetAchievements()
{
    return Slot<Achievements>();
}

void SetAchievements(Achievements* achievements)
{
    Slot<Achievements>() = achievements;
}

AIManager* GetAIManager()
{
    return Slot<AIManager>();
}

void SetAIManager(AIManager* manager)
{
    Slot<AIManager>() = manager;
}

EnvironmentManager* GetEnvironmentManager()
{
    return Slot<EnvironmentManager>();
}

void SetEnvironmentManager(EnvironmentManager* manager)
{
    Slot<EnvironmentManager>() = manager;
}

InputManager* GetInputManager()
{
    return Slot<InputManager>();
}

void SetInputManager(InputManager* manager)
{
    Slot<InputManager>() = manager;
}

InputAction* InputManager::FindAction(const std::string& name)
{
    for (InputAction& action : GetActions())
        if (action.name == name)
            return &action;
    return nullptr;
}

InputAction* InputManager::FindHiddenActionByKey(const KeyBinding& key)
{
    if (!key.code)
        return nullptr;
    for (InputAction& action : GetActions()) {
        if (!(action.flags & InputAction::HIDDEN))
            continue;
        for (const KeyBinding& binding : action.bindings)
            if (binding == key)
                return &action;
    }
    return nullptr;
}

GameNetwork* GetGameNetwork()
{
    return Slot<GameNetwork>();
}

void SetGameNetwork(GameNetwork* network)
{
    Slot<GameNetwork>() = network;
}

MusicPlayer* GetMusicPlayer()
{
    return Slot<MusicPlayer>();
}

void SetMusicPlayer(MusicPlayer* player)
{
    Slot<MusicPlayer>() = player;
}

RunTimeTables* GetRunTimeTables()
{
    return Slot<RunTimeTables>();
}

void SetRunTimeTables(RunTimeTables* tables)
{
    Slot<RunTimeTables>() = tables;
}

SaveManager* GetSaveManager()
{
    return Slot<SaveManager>();
}

void SetSaveManager(SaveManager* manager)
{
    Slot<SaveManager>() = manager;
}

UIManager* GetUIManager()
{
    return Slot<UIManager>();
}

void SetUIManager(UIManager* manager)
{
    Slot<UIManager>() = manager;
}
