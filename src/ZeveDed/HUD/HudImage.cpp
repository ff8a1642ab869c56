#include "ZeveDed/HUD/HudImage.h"

#include <cstring>
#include <string>

#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"

bool LoadHudImage(qlr::ImageWidget* widget, unsigned slot, const char* reference)
{
    if (!widget || !reference)
        return false;
    if (std::strncmp(reference, "set:", 4) == 0) {
        const char* end = std::strchr(reference + 4, ' ');
        const std::string set(reference + 4, end ? std::size_t(end - (reference + 4)) : std::strlen(reference + 4));
        const qlr::IWidgetManager* manager = widget->GetManager();
        if (manager && !manager->FindImageSet(qlr::CStr(set.c_str())))
            return false;
    }
    return widget->LoadImageFile(slot, qlr::CStr(reference), false);
}
