// The game scripts' free natives of the application shell: the game object,
// the start and quit splash entries, the credit lines of the credits screen
// that exists, the AI test hook and the two empty profiling marks. Each is
// a plain function (tests call them directly); the session's registration
// links them.
#pragma once

#include "script/qlr_scriptvariable.h"

namespace qlr {
class Instance;
class ScriptModule;
} // namespace qlr

namespace shellnatives {

qlr::Instance* GetGame();
void BeginProfile(qlr::IVariable unused);
void EndProfile(qlr::IVariable unused);
void AddSplashScreen(const char* layout, float holdTime, float fadeInTime, float fadeOutTime, bool skippable);
void AddSplashVideo(const char* video, const char* cutscene, float holdTime, float fadeInTime, float fadeOutTime,
                    bool skippable);
// Without a credits screen the line is dropped.
void AddCreditsTextLine(const char* text, int font, int colour);
void AddCreditsImageLine(const char* image, int width, int height);
void AddCreditsSpaceLine(int height);
// Offers the AI's first test name to the script function "AITestFunc";
// always 0.
int TestFunc(qlr::IVariable unused1, qlr::IVariable unused2);

} // namespace shellnatives
