#include "ZeveDed/Shell/ShellNatives.h"

#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/CreditsScreen.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SplashScreens.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptmodule.h"
#include "scriptapi/qlr_quellarscript.h"

namespace shellnatives {

namespace {

SplashScreens* Splashes()
{
    GameApplication* application = GetGameApplication();
    return application ? application->GetSplashScreens() : nullptr;
}

} // namespace

qlr::Instance* GetGame()
{
    return dynamic_cast<qlr::Instance*>(::GetGame());
}

void BeginProfile(qlr::IVariable) {}

void EndProfile(qlr::IVariable) {}

void AddSplashScreen(const char* layout, float holdTime, float fadeInTime, float fadeOutTime, bool skippable)
{
    if (SplashScreens* splashes = Splashes())
        splashes->AddSplashScreen(layout, holdTime, fadeInTime, fadeOutTime, skippable);
}

void AddSplashVideo(const char* video, const char* cutscene, float holdTime, float fadeInTime, float fadeOutTime,
                    bool skippable)
{
    if (SplashScreens* splashes = Splashes())
        splashes->AddSplashVideo(video, cutscene, holdTime, fadeInTime, fadeOutTime, skippable);
}

void AddCreditsTextLine(const char* text, int font, int colour)
{
    if (CreditsScreen* credits = GetCreditsScreen())
        credits->AddTextLine(text, font, static_cast<unsigned>(colour));
}

void AddCreditsImageLine(const char* image, int width, int height)
{
    if (CreditsScreen* credits = GetCreditsScreen())
        credits->AddImageLine(image, width, height);
}

void AddCreditsSpaceLine(int height)
{
    if (CreditsScreen* credits = GetCreditsScreen())
        credits->AddSpaceLine(height);
}

int TestFunc(qlr::IVariable, qlr::IVariable)
{
    AIManager* ai = GetAIManager();
    if (ai && !ai->GetTestNames().empty() && qlr::g_pScript)
        qlr::g_pScript->CallFunction("AITestFunc", ai->GetTestNames().front().c_str());
    return 0;
}

} // namespace shellnatives
