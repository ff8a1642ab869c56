// Stand-ins for the parts of the game that are not built yet, each behind
// the interface its real part implements (ZeveDed/Shell): the processor
// information, the sound scenes, the achievements, the run-time tables, the
// controls module, the UI manager, the save manager, the music player, the
// environment manager, the game object and the AI. Each records what it was
// asked in the step log. The game's set-up chooses them through these
// makers (ChooseGameParts).
#pragma once

#include <string>
#include <vector>

namespace qlr {
class Class;
class ScriptModule;
} // namespace qlr

class Achievements;
class AIManager;
class CpuInfo;
class CutscenePlayer;
class EnvironmentManager;
class GameSession;
class GameView;
class Hud;
class InputManager;
class MusicPlayer;
class PlayerController;
class RunTimeTables;
class SaveManager;
class SoundScenes;
class StrategicView;
class UIManager;

namespace gamestandins {

// What the stand-ins were asked, in order.
std::vector<std::string>& StepLog();
// Appends "<step> <value>" with two decimals.
void NoteValue(const char* step, double value);

CpuInfo* MakeCpuInfo();
SoundScenes* MakeSoundScenes();
Achievements* MakeAchievements();
RunTimeTables* MakeRunTimeTables();
InputManager* MakeInputManager();
UIManager* MakeUIManager();
SaveManager* MakeSaveManager();
MusicPlayer* MakeMusicPlayer();
EnvironmentManager* MakeEnvironmentManager();
// Calls the game module's "CreateGame"; null when it made no object.
GameSession* MakeGame(qlr::ScriptModule* module);
AIManager* MakeAIManager();
GameView* MakeGameView();
PlayerController* MakePlayerController();
CutscenePlayer* MakeCutscenePlayer();
Hud* MakeHud();
StrategicView* MakeStrategicView();

} // namespace gamestandins
