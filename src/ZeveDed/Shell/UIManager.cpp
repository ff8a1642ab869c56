#include "ZeveDed/Shell/UIManager.h"

#include "ZeveDed/Shell/GameSession.h"

void FadeInFromBlack(GameSession* game)
{
    if (UIManager* ui = GetUIManager())
        ui->SetFade(1.0f);
    if (game)
        game->FadeIn(200.0f);
}
