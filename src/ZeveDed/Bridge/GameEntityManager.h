// The game's entity manager: the engine's entity manager with the game's
// creation of entities (through the game script module, leaving out what
// the game state must not create), the binding of the game's classes to
// the compiled scripts, and the publication of the entity classes' events
// and methods into the entity definitions.
#pragma once

#include <string>

#include "ZeveDed/Shell/GameEntityService.h"

namespace qlr {
class Class;
class Funct;
class Instance;
} // namespace qlr

class GameEntityManager : public GameEntityService {
public:
    GameEntityManager() = default;
    ~GameEntityManager() override = default;

    // The definitions are loaded by the engine set-up.
    void OnInsert(qlr::SettingsElement*) override {}

    // The class is the source's when none is named; it is looked up in the
    // world's module (the game script module without one), and always
    // created through the game script module, with construct and the source
    // as data. Null for a class that is no entity class, and for what
    // ShouldCreateEntity refuses while a game object exists. The identifier
    // is the entity's own business.
    qlr::Entity* CreateEntity(qlr::BaseWorld* world, const qlr::EntitySource* source, qlr::CStr className) override;
    // On a network client: interactive entities only while no save loads,
    // spawn points never. While a save loads: not what the save restores
    // itself, unless sub-entities are being created.
    static bool ShouldCreateEntity(const qlr::Class* cls, const qlr::EntitySource* source);

    bool BindEntityClasses() override;
    void PublishGameEntities(qlr::ScriptModule* module) override;
    // Publishes each class of the module that inherits root, root included.
    void PublishScriptApi(qlr::ScriptModule* module, qlr::Class* root);
    // Events become script keys of the class's definition (an existing key
    // keeps its values, only empty params are filled); methods the class
    // declares or overrides become method entries. A class without a
    // definition publishes nothing.
    void PublishClassApi(qlr::Class* cls);
};

// The method's signature: "<result> <name>(<type> <param>,<type> <param>)".
void AppendMethodSignature(const qlr::Funct* method, std::string& text);

// An instance of the named class of the engine's script context; null when
// it has no class of that name.
qlr::Instance* NewScriptInstanceByName(const char* name, bool construct, const void* data);
// An instance of the class, made through the game script module (the
// engine's context before there is one).
qlr::Instance* NewScriptInstance(qlr::Class* cls, bool construct, const void* data);

// The index of the script variable "LightColor" in the bound classes
// "InteractiveEntity" and "Component", stored by the binding (0xFFFFFFFF
// when the class has none).
extern qlr::uint g_interactiveLightColor;
extern qlr::uint g_componentLightColor;

enum class ImpactEntity;
// An entity of the impact manager's pools, of its bound class, in the
// current world; null before the binding.
qlr::Entity* MakeImpactEntity(ImpactEntity kind);
