#include "standins/StandInScreen.h"

#include "standins/GameStandIns.h"

StandInScreen::StandInScreen(int kind, const char* layout) : ScreenHandler(kind), m_layout(layout ? layout : "")
{
    gamestandins::StepLog().push_back("Screen " + std::to_string(kind) + " created");
}

StandInScreen::~StandInScreen()
{
    gamestandins::StepLog().push_back("Screen " + std::to_string(m_kind) + " deleted");
}

void StandInScreen::SetVisible(bool visible)
{
    ScreenHandler::SetVisible(visible);
    gamestandins::StepLog().push_back("Screen " + std::to_string(m_kind) + (visible ? " shown" : " hidden"));
}

void StandInScreen::Reset()
{
    gamestandins::StepLog().push_back("Screen " + std::to_string(m_kind) + " reset");
}

ScreenHandler* gamestandins::MakeScreen(int kind, const char* layout)
{
    return new StandInScreen(kind, layout);
}
