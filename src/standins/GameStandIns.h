// Stand-ins for the parts of the game that are not built yet, each behind
// the interface its real part implements (ZeveDed/Shell): the processor
// information, the achievements, the
// controls module, the save manager, the music player, the
// environment manager, and the game object's views, player
// controller, cutscenes, heads-up display and strategic view. Each records
// what it was asked in the step log. The game's set-up chooses them through these
// makers (ChooseGameParts).
#pragma once

#include <string>
#include <vector>

class EnvironmentManager;
class MusicPlayer;
class ScreenFader;
class ScreenHandler;
class StrategicAdvisorPanel;
class StrategicView;

namespace gamestandins {

// What the stand-ins were asked, in order.
std::vector<std::string>& StepLog();
// Appends "<step> <value>" with two decimals.
void NoteValue(const char* step, double value);

MusicPlayer* MakeMusicPlayer();
EnvironmentManager* MakeEnvironmentManager();
StrategicView* MakeStrategicView();
// The UI manager's screen fader, advisor panel and the
// screens of the kinds not built.
ScreenFader* MakeScreenFader();
StrategicAdvisorPanel* MakeStrategicAdvisorPanel();
ScreenHandler* MakeScreen(int kind, const char* layout);

} // namespace gamestandins
