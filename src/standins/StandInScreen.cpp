#include "standins/StandInScreen.h"

#include "standins/GameStandIns.h"

StandInScreen::StandInScreen(int kind, const char* layout) : ScreenHandler(kind), m_layout(layout ? layout : "")
{
    gamestandins::StepLog().push_back("Screen " + std::to_string(kind) + " created");
}

StandInScreen::~StandInScreen()
{
    gamestandins::StepLog().push_back("Screen " + std::to_string(GetKind()) + " deleted");
}

void StandInScreen::SetVisible(bool visible)
{
    ScreenHandler::SetVisible(visible);
    gamestandins::StepLog().push_back("Screen " + std::to_string(GetKind()) + (visible ? " shown" : " hidden"));
}

void StandInScreen::Reset()
{
    gamestandins::StepLog().push_back("Screen " + std::to_string(GetKind()) + " reset");
}

ScreenHandler* gamestandins::MakeScreen(int kind, const char* layout)
{
    return new StandInScreen(kind, layout);
}
