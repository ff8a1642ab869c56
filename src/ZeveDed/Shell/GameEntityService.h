// What the engine set-up and the framework ask of the game's entity
// manager, which the script bridge implements above the shell: the binding
// of the game's classes to the compiled scripts and the publication of the
// entity classes' script interface into the entity definitions.
#pragma once

#include "world/qlr_entitymanager.h"

class GameEntityService : public qlr::EntityManager {
public:
    // Binds the game object class and the entity classes of the engine's
    // script context and links their natives, then publishes the entity
    // classes. False, with the class named at level 4, when the scripts
    // lack a class of the table.
    virtual bool BindEntityClasses() = 0;
    // Publishes every class of the module that derives from the bound
    // "GameEntity" class.
    virtual void PublishGameEntities(qlr::ScriptModule* module) = 0;
};
