#include "ZeveDed/HUD/HudScreen.h"

void HudScreen::ShowIslandName(const char*)
{
}
