// The makers of the game's parts that the API module, the framework and
// the game manager hold only through their interfaces. The game's set-up
// chooses them once (ChooseGameParts); each part comes from its own
// subsystem, or from its stand-in while that subsystem is not built, and
// changing one changes only its line there.
#pragma once

namespace qlr {
class Class;
class Entity;
class ScriptModule;
class World;
class WidgetManager;
} // namespace qlr

class Achievements;
class AIManager;
class CpuInfo;
class CutscenePlayer;
class CutsceneView;
class DialogPlayer;
class VideoPlayer;
class SplashVideo;
class EnvironmentManager;
class GameNetwork;
enum class ImpactEntity;
class GameEntityService;
class GameView;
class Hud;
class InputManager;
class MusicPlayer;
class PlayerController;
class PointerController;
class RunTimeTables;
class SaveManager;
class ScreenFader;
class ScreenHandler;
class SoundScenes;
class StrategicAdvisorPanel;
class StrategicData;
class StrategicView;
class TemplateCacheLifecycle;
class UIManager;

struct GameParts {
    // Made by the API module when it is created.
    CpuInfo* (*createCpuInfo)() = nullptr;
    SoundScenes* (*createSoundScenes)() = nullptr;
    Achievements* (*createAchievements)() = nullptr;
    RunTimeTables* (*createRunTimeTables)() = nullptr;
    // Made by the framework with the static data: the template caches it
    // fills after the game constants and empties at its teardown.
    TemplateCacheLifecycle* (*createTemplateCaches)() = nullptr;
    // Made by the engine set-up: the game's entity manager, which binds the
    // game's classes to the compiled scripts.
    GameEntityService* (*createEntityManager)() = nullptr;
    // The class object the entity manager binds as the scripts' "CGame".
    qlr::Class* (*makeGameClass)(qlr::ScriptModule* module, const char* name, qlr::Class* super) = nullptr;
    // Binds the session-level classes, their natives and constants, once
    // the entity classes are bound.
    void (*linkGameNatives)(qlr::ScriptModule* module) = nullptr;
    // Links the scripts' network console commands.
    void (*linkNetNatives)(qlr::ScriptModule* module) = nullptr;
    // Links the AI scripts' natives into the AI's script module.
    void (*linkAINatives)(qlr::ScriptModule* module) = nullptr;
    // The entities of the impact manager's pools, made in the current world.
    qlr::Entity* (*createImpactEntity)(ImpactEntity kind) = nullptr;
    // The world manager's worlds of the game's own classes ("StrategyWorld",
    // "GuiWorld"); null for a class that is a plain engine world.
    qlr::World* (*createWorld)(const char* className) = nullptr;
    // Made by the framework's set-up.
    InputManager* (*createInputManager)() = nullptr;
    UIManager* (*createUIManager)() = nullptr;
    // The UI manager's pointer controller and screen fader, made by its
    // Init, and its strategic advisor panel, made with it.
    PointerController* (*createPointerController)() = nullptr;
    ScreenFader* (*createScreenFader)() = nullptr;
    StrategicAdvisorPanel* (*createStrategicAdvisorPanel)() = nullptr;
    // The UI manager's screens of a kind that has no screen of its own yet
    // (the heads-up screens, the management screens and the press-any-key
    // prompt), with the layout the screen loads (null for none).
    ScreenHandler* (*createScreen)(int kind, const char* layout) = nullptr;
    SaveManager* (*createSaveManager)() = nullptr;
    MusicPlayer* (*createMusicPlayer)() = nullptr;
    // The game's network module (the framework's m_multiplayer).
    GameNetwork* (*createNetwork)() = nullptr;
    // Made by the game script set-up, before the game module's
    // "CreateGame" makes the game object.
    EnvironmentManager* (*createEnvironmentManager)() = nullptr;
    AIManager* (*createAIManager)() = nullptr;
    // The local player's controller: the one the controls module owns; the
    // game object drives it and never deletes it.
    PlayerController* (*findPlayerController)() = nullptr;
    // Made and owned by the game object: its views, the cutscenes, the
    // heads-up display and the strategic view.
    GameView* (*createGameView)() = nullptr;
    CutscenePlayer* (*createCutscenePlayer)() = nullptr;
    Hud* (*createHud)() = nullptr;
    StrategicView* (*createStrategicView)() = nullptr;
    // The islands' strategic data, read by each new game.
    StrategicData* (*createStrategicData)() = nullptr;
    // What the cutscenes show and play through: the cutscene view, the
    // dialog display and a video player for each video.
    CutsceneView* (*createCutsceneView)() = nullptr;
    DialogPlayer* (*createDialogPlayer)() = nullptr;
    VideoPlayer* (*createVideoPlayer)() = nullptr;
    // A splash screen's video with its cutscene.
    SplashVideo* (*createSplashVideo)() = nullptr;
    // Teaches the widget manager the game's own widget kinds (their
    // factories and class objects) before any layout is loaded; answers
    // how many of them it knows then.
    int (*registerWidgetClasses)(qlr::WidgetManager* widgets) = nullptr;
};

void SetGameParts(const GameParts& parts);
// An entry that was never chosen is null: its part is not made.
const GameParts& GetGameParts();
