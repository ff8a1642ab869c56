// The game's set-up: the one place where each part of the game that the
// shell holds through an interface is chosen. A part that is not built yet
// is its stand-in; the real part replaces its line here.
#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Bridge/GameEntityManager.h"
#include "ZeveDed/Cutscene/CutsceneDirector.h"
#include "ZeveDed/Cutscene/SplashCutscene.h"
#include "ZeveDed/Cutscene/VideoWidgetPlayer.h"
#include "ZeveDed/FrontEnd/AchievementInfoPanel.h"
#include "ZeveDed/FrontEnd/SaveManager.h"
#include "ZeveDed/FrontEnd/UIManager.h"
#include "ZeveDed/Multiplayer/CVHNetwork.h"
#include "ZeveDed/Multiplayer/NetNatives.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CGameClass.h"
#include "ZeveDed/Session/LayoutGameView.h"
#include "ZeveDed/Session/ScriptBinding.h"
#include "ZeveDed/Shell/QuellarAPI.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "ZeveDed/Shell/BuildingServices.h"
#include "ZeveDed/Shell/DamageParticleServices.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "standins/GameStandIns.h"
#include "standins/StandInBuildingServices.h"
#include "standins/StandInDamageParticleServices.h"
#include "standins/StandInStrategicData.h"

void ChooseGameParts()
{
    GameParts parts;
    parts.createCpuInfo = gamestandins::MakeCpuInfo;
    parts.createSoundScenes = gamestandins::MakeSoundScenes;
    parts.createAchievements = []() -> Achievements* {
        auto* achievements = new VHAchievements();
        achievements->SetPanel(std::make_unique<frontend::AchievementInfoPanel>());
        return achievements;
    };
    parts.createRunTimeTables = []() { return new RunTimeTables(); };
    parts.createEntityManager = []() -> GameEntityService* { return new GameEntityManager(); };
    parts.makeGameClass = CGameClass::Make;
    parts.linkGameNatives = ScriptBinding::BindGameClasses;
    parts.linkNetNatives = netnatives::Link;
    parts.linkAINatives = ainatives::Link;
    parts.createNetwork = []() -> GameNetwork* { return new CVHNetwork(); };
    parts.createImpactEntity = MakeImpactEntity;
    parts.createInputManager = gamestandins::MakeInputManager;
    parts.createUIManager = []() -> UIManager* { return frontend::UIManager::CreateForEngine(); };
    parts.createPointerController = gamestandins::MakePointerController;
    parts.createSaveManager = []() -> SaveManager* { return new frontend::SaveManager(); };
    parts.createMusicPlayer = gamestandins::MakeMusicPlayer;
    parts.createEnvironmentManager = gamestandins::MakeEnvironmentManager;
    parts.createAIManager = gamestandins::MakeAIManager;
    parts.createGameView = []() -> GameView* { return new LayoutGameView(); };
    parts.createPlayerController = gamestandins::MakePlayerController;
    parts.createCutscenePlayer = []() -> CutscenePlayer* { return new CutsceneDirector(); };
    parts.createCutsceneView = gamestandins::MakeCutsceneView;
    parts.createDialogPlayer = gamestandins::MakeDialogPlayer;
    parts.createVideoPlayer = []() -> VideoPlayer* { return new VideoWidgetPlayer(); };
    parts.createSplashVideo = []() -> SplashVideo* { return new SplashCutscene(); };
    parts.createHud = gamestandins::MakeHud;
    parts.createStrategicView = gamestandins::MakeStrategicView;
    parts.createStrategicData = gamestandins::MakeStrategicData;
    SetGameParts(parts);
    static gamestandins::StandInBuildingServices buildingServices;
    SetBuildingServices(&buildingServices);
    static gamestandins::StandInDamageParticleServices damageParticles;
    SetDamageParticleServices(&damageParticles);
}
