#include "standins/StandInUIManager.h"

#include <cstdio>
#include <string>

#include "standins/GameStandIns.h"

namespace gamestandins {

StandInUIManager::StandInUIManager()
{
    StepLog().push_back("CreateUIManager");
}

void StandInUIManager::SetFade(float value)
{
    NoteValue("SetFade", value);
}

void StandInUIManager::SetLoadingScreenWaitForKey(bool wait)
{
    m_waitForKey = wait;
    StepLog().push_back(wait ? "SetWaitForKey" : "ClearWaitForKey");
}

void StandInUIManager::SetMainMenuInGame(bool inGame)
{
    StepLog().push_back(inGame ? "SetInGame" : "ClearInGame");
}

bool StandInUIManager::InitStartGameSplashScreens()
{
    StepLog().push_back("BeginStartSplashes");
    return false;
}

void StandInUIManager::BeginLoadingAnimation()
{
    StepLog().push_back("BeginLoadingAnimation");
}

void StandInUIManager::UpdateLoadingAnimation(float step)
{
    NoteValue("UpdateLoadingAnimation", step);
}

void StandInUIManager::EndLoadingAnimation()
{
    StepLog().push_back("EndLoadingAnimation");
}

void StandInUIManager::HideLoadingScreen()
{
    StepLog().push_back("HideLoadingScreen");
}

int StandInUIManager::ShowScriptDialog(int id, const char* text, const char* caption, int kind, int a, int b, int c)
{
    StepLog().push_back("ShowScriptDialog " + std::to_string(id) + " " + caption + "|" + text + " " +
                        std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(c));
    return m_scriptDialogAnswer;
}

void StandInUIManager::ShowDialog(const char* caption, const char* text, int kind, int userId)
{
    StepLog().push_back(std::string("ShowDialog ") + (caption ? caption : "") + "|" + (text ? text : "") + " " +
                        std::to_string(kind) + " " + std::to_string(userId));
}

void StandInUIManager::RequestGameMessage()
{
    StepLog().push_back("RequestGameMessage");
}

UIManager* MakeUIManager()
{
    return new StandInUIManager();
}

void StandInUIManager::ShowLoadingScreen(unsigned flags)
{
    StepLog().push_back("ShowLoadingScreen " + std::to_string(flags));
}

void StandInUIManager::ShowMainMenu()
{
    StepLog().push_back("ShowMainMenu");
}

void StandInUIManager::ShowCredits(const char* name)
{
    StepLog().push_back(std::string("ShowCredits ") + (name ? name : ""));
    m_credits = true;
    m_creditsTime = 0.0f;
}

bool StandInUIManager::AdvanceCredits(float seconds)
{
    m_creditsTime += seconds;
    return m_creditsTime >= m_creditsLength;
}

void StandInUIManager::ShowPressAnyKey()
{
    StepLog().push_back("ShowPressAnyKey");
    m_pressAnyKey = true;
}

void StandInUIManager::DestroyCredits()
{
    StepLog().push_back("DestroyCredits");
    m_credits = false;
    m_pressAnyKey = false;
}

void StandInUIManager::EnableScreenHandler(bool on)
{
    StepLog().push_back(on ? "ScreenHandler on" : "ScreenHandler off");
}

} // namespace gamestandins

namespace gamestandins {

void StandInUIManager::FadeIn(float duration)
{
    NoteValue("FadeIn", duration);
}

void StandInUIManager::FadeOut(float duration)
{
    NoteValue("FadeOut", duration);
}

bool StandInUIManager::LoadMenuBackground(const char* layout)
{
    StepLog().push_back(std::string("LoadMenuBackground ") + (layout ? layout : ""));
    return true;
}

void StandInUIManager::DestroyMenuBackground()
{
    StepLog().push_back("DestroyMenuBackground");
}

void StandInUIManager::HideMainMenu()
{
    StepLog().push_back("HideMainMenu");
}

void StandInUIManager::ShowIslandLabels(bool show)
{
    StepLog().push_back(show ? "ShowIslandLabels" : "HideIslandLabels");
}

void StandInUIManager::MarkIslandLabelsDirty()
{
    StepLog().push_back("MarkIslandLabelsDirty");
}

void StandInUIManager::ResetHUD()
{
    StepLog().push_back("ResetHUD");
}

void StandInUIManager::ReleaseWorldView()
{
    StepLog().push_back("ReleaseWorldView");
}

void StandInUIManager::ClearMessageConsole()
{
    StepLog().push_back("ClearMessageConsole");
}

void StandInUIManager::StopSubtitle()
{
    StepLog().push_back("StopSubtitle");
}

void StandInUIManager::ShowMultiplayerStats()
{
    StepLog().push_back("ShowMultiplayerStats");
}

namespace {

std::string MessageLine(const char* text, const std::vector<std::string>& args)
{
    std::string line = text ? text : "";
    for (const std::string& arg : args)
        line += "|" + arg;
    return line;
}

} // namespace

void StandInUIManager::ShowMessage(const char* text, const std::vector<std::string>& args, unsigned flags)
{
    StepLog().push_back("ShowMessage " + std::to_string(flags) + " " + MessageLine(text, args));
}

void StandInUIManager::LogMessage(int category, const char* text, const std::vector<std::string>& args)
{
    StepLog().push_back("LogMessage " + std::to_string(category) + " " + MessageLine(text, args));
}

bool StandInUIManager::ShowHint(const char* text, float duration, int flag)
{
    char value[32];
    std::snprintf(value, sizeof value, "%.2f", duration);
    StepLog().push_back(std::string("ShowHint ") + (text ? text : "") + " " + value + " " + std::to_string(flag));
    return true;
}

void StandInUIManager::ReturnToMenu()
{
    StepLog().push_back("ReturnToMenu");
}

} // namespace gamestandins
