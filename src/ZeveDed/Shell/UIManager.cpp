#include "ZeveDed/Shell/UIManager.h"

#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/PointerController.h"

void FadeInFromBlack(GameSession* game)
{
    if (UIManager* ui = GetUIManager())
        ui->SetFade(1.0f);
    if (game)
        game->FadeIn(200.0f);
}

int UIManager::GetPointerControllerState() const
{
    const PointerController* pointer = GetPointerController();
    return pointer ? pointer->GetState() : PointerController::StateIdle;
}

bool UIManager::PointerControllerTakesClick()
{
    PointerController* pointer = GetPointerController();
    return pointer && pointer->IsPressed() && pointer->Click();
}

void UIManager::PointerControllerPress()
{
    if (PointerController* pointer = GetPointerController())
        pointer->Press();
}

int UIManager::GetPointerControllerIndex() const
{
    const PointerController* pointer = GetPointerController();
    return pointer ? pointer->GetIndex() : PointerController::IndexArrow;
}

bool UIManager::PointerControllerFollows() const
{
    const PointerController* pointer = GetPointerController();
    return pointer && pointer->Follows();
}

void UIManager::PointerControllerFollow()
{
    if (PointerController* pointer = GetPointerController())
        pointer->Follow();
}

void UIManager::ResetPointerController()
{
    if (PointerController* pointer = GetPointerController())
        pointer->Reset();
}
