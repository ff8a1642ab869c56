#include "ZeveDed/Session/GameSourcePreparation.h"

#include <cstring>

#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Parts/Animated.h"
#include "ZeveDed/Entities/Parts/CPart.h"
#include "ZeveDed/Entities/Parts/Door2.h"
#include "ZeveDed/Entities/Parts/Hangar.h"

void GameSourcePreparation::Prepare(const char* kind, const qlr::EntitySource* source,
                                    game::EntityWorldPreloader* worlds)
{
    if (!kind || !source)
        return;
    if (std::strcmp(kind, "Animated") == 0)
        game::Animated::PreloadResources(source);
    else if (std::strcmp(kind, "Door2") == 0)
        game::Door2::PreloadResources(source);
    else if (std::strcmp(kind, "Hangar") == 0)
        game::Hangar::PreloadResources(source);
    else if (std::strcmp(kind, "CPart") == 0)
        game::CPart::PreloadResources(source);
    else if (std::strcmp(kind, "Character") == 0)
        game::Character::Preload(source, worlds);
}
