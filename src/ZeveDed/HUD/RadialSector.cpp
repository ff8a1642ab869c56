#include "ZeveDed/HUD/RadialSector.h"

#include "ZeveDed/HUD/HudImage.h"

#include "widgets/qlr_imagewidget.h"

RadialSector::RadialSector(qlr::ImageWidget* back, qlr::ImageWidget* iconWidget) : background(back), icon(iconWidget)
{
}

void RadialSector::RememberPosition()
{
    if (background)
        home = qlr::Vector2(background->GetRect().x, background->GetRect().y);
}

void RadialSector::Show(bool show)
{
    visible = show && hasIcon;
    SetAlpha(1.0f);
    if (background)
        background->Show(show);
    if (icon)
        icon->Show(visible);
}

void RadialSector::SetFocus(bool focus)
{
    if (focus == focused)
        return;
    focused = focus;
    SetAlpha(1.0f);
    for (qlr::ImageWidget* widget : {background, icon}) {
        if (widget)
            widget->SetImage(focus ? 1u : 0u);
    }
}

void RadialSector::SetOrder(int number, const char* back, const char* focusedBack, const char* iconName,
                            const char* focusedIcon)
{
    order = number;
    if (background) {
        LoadHudImage(background, 0, back);
        LoadHudImage(background, 1, focusedBack);
    }
    hasIcon = icon != nullptr;
    if (icon) {
        LoadHudImage(icon, 0, iconName);
        LoadHudImage(icon, 1, focusedIcon);
    }
}

void RadialSector::SetAlpha(float x)
{
    const unsigned alpha = unsigned((enabled ? 255.0f : 64.0f) * x);
    for (qlr::ImageWidget* widget : {background, icon}) {
        if (widget)
            widget->SetColor((alpha << 24) | 0xFFFFFFu);
    }
}

void RadialSector::SetPosition(const qlr::Vector2& position)
{
    // The icon lies inside the background and moves with it.
    if (background)
        background->SetPos(position.x, position.y, true);
}

void RadialSector::Reset()
{
    fade = 0.0f;
    focusBlend = 0.0f;
    SetFocus(false);
    Show(false);
    SetAlpha(1.0f);
}
