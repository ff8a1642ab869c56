#include "ZeveDed/Shell/UIManager.h"

#include "ZeveDed/Shell/SessionFrame.h"

void FadeInFromBlack(SessionFrame* game)
{
    if (UIManager* ui = GetUIManager())
        ui->SetFade(1.0f);
    if (game)
        game->FadeIn(200.0f);
}
