// The reader of a save's body: a serialisation reader that finds or makes
// the object of each block by its tag and reads its content. The game
// object ("GAME"), the campaign instance ("CMPG"), the players ("VHPL") and
// islands ("ISLD") are the running session's own, found by name; custom
// game objects ("CGOB"), custom serializable objects ("CSTM") and experts
// ("EXPT") are made anew from the game's scripts, the AI objects and their
// handlers ("AIOB", "AIHN") as SaveGameAIBlocks makes them, script
// threads from the script context, the strategic AIs' advisors ("ADVS") from
// the AI library's scripts, and the island's entities ("INST" with
// a class name) from the island's scripts in the current world before each
// reads its record; the items an entity holds (entity blocks of an item
// class) are made out of every world, as their holder's rack makes them. A block's class name is taken only when
// it names a class that derives from the base of the block's tag, so a file
// cannot make objects of any other class; other blocks make nothing and
// are passed over. Of what the blocks give, only script instances may be
// taken back into script variables: those the session made natively (its
// players and objectives, the game object) are known to the script context
// as live instances while the reader lives; plain records (handlers, the
// blocks that name a world entity by its ID) never are.
#pragma once

#include <string>
#include <vector>

#include "AILib/AIPlanResolver.h"
#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/Actions/AnchorResolver.h"
#include "ZeveDed/Session/SaveGameAIBlocks.h"
#include "ZeveDed/Session/SavedPlans.h"
#include "core/qlr_serialize.h"
#include "world/qlr_entityref.h"

class CGame;
class SaveObjectives;

namespace qlr {
class Class;
class Instance;
class ScriptModule;
} // namespace qlr

namespace game {
class GameEntity;
class RepairSystem;
}

class SaveGameReader : public qlr::SerializeInputAdapter, public game::AnchorResolver, public AIPlanResolver {
public:
    // The tags as a file dump shows them: the adapter writes a code from
    // its most significant byte down.
    static constexpr qlr::uint TAG_GAME = qlr::MakeTypeCode('E', 'M', 'A', 'G');
    static constexpr qlr::uint TAG_CAMPAIGN = qlr::MakeTypeCode('G', 'P', 'M', 'C');
    static constexpr qlr::uint TAG_ISLAND = qlr::MakeTypeCode('D', 'L', 'S', 'I');
    static constexpr qlr::uint TAG_PLAYER = qlr::MakeTypeCode('L', 'P', 'H', 'V');
    static constexpr qlr::uint TAG_ENTITY = qlr::MakeTypeCode('T', 'S', 'N', 'I');
    static constexpr qlr::uint TAG_CUSTOM = qlr::MakeTypeCode('B', 'O', 'G', 'C');
    static constexpr qlr::uint TAG_SERIALIZABLE = qlr::MakeTypeCode('M', 'T', 'S', 'C');
    static constexpr qlr::uint TAG_EXPERT = qlr::MakeTypeCode('T', 'P', 'X', 'E');
    static constexpr qlr::uint TAG_OBJECTIVE = qlr::MakeTypeCode('T', 'C', 'B', 'O');
    static constexpr qlr::uint TAG_AI = qlr::MakeTypeCode('I', 'A', 'A', 'G');
    static constexpr qlr::uint TAG_AI_OBJECT = qlr::MakeTypeCode('B', 'O', 'I', 'A');
    static constexpr qlr::uint TAG_AI_HANDLER = qlr::MakeTypeCode('N', 'H', 'I', 'A');
    static constexpr qlr::uint TAG_AI_GOAL = qlr::MakeTypeCode('L', 'G', 'I', 'A');
    static constexpr qlr::uint TAG_KEY_POINT = qlr::MakeTypeCode('P', 'Y', 'E', 'K');
    static constexpr qlr::uint TAG_REPAIR_SYSTEM = qlr::MakeTypeCode('S', 'Y', 'S', 'R');
    // The advisors of the sides' strategic AIs, script instances of the AI
    // library's module.
    static constexpr qlr::uint TAG_ADVISOR = qlr::MakeTypeCode('S', 'V', 'D', 'A');

    // The stream is positioned at the file's start; the class names the
    // file's blocks may make are accepted while the reader lives.
    SaveGameReader(CGame& game, qlr::CInputStream* stream, qlr::StaticBuffer* pool);
    ~SaveGameReader() override;
    SaveGameReader(const SaveGameReader&) = delete;
    SaveGameReader& operator=(const SaveGameReader&) = delete;

    // The objectives the load read first: each objective block hands out
    // the one read from it.
    void SetObjectives(const SaveObjectives* objectives) { m_objectives = objectives; }

    // Names of the scripts read from now on resolve in the action world's
    // scripts (the game's without one); a load calls it again once the
    // save's island world stands.
    void UseIslandScripts();

    void* CreateObject(qlr::uint address, qlr::uint type, const char* className) override;
    void RestoreObject(void* object, qlr::uint type, const char* className) override;
    // Reads the content of one object; true for every tag.
    bool ReadObject(void* object, qlr::uint type);

    // The script module custom game objects are made from.
    static qlr::ScriptModule* GameModule();
    // The class of that name in the game's scripts when a block of the tag
    // may make it; null otherwise.
    static qlr::Class* ClassForTag(qlr::uint type, const char* className);
    // The advisor class of that name in the AI library's scripts; null for
    // any other name.
    static qlr::Class* AdvisorClass(const char* className);
    // The entity class of that name in the module, else in the game's
    // scripts, when it is one whose entities a save keeps; null otherwise.
    static qlr::Class* EntityClass(qlr::ScriptModule* module, const char* className);

    // The entities the entity blocks made, in the order of the blocks.
    const std::vector<game::GameEntity*>& GetRestoredEntities() const { return m_restoredEntities; }

    // The held items the entity blocks made that no holder's rack took
    // (their holder's record was refused, or their own) are deleted;
    // answers how many were.
    size_t FinishHeldItems();

    // The units' plans: the targets of their actions as the entity blocks
    // found them, the plans, objects and actions the AI blocks made.
    game::ReferenceAnchor* ResolveAnchor(void* object, qlr::uint tag) override
    {
        return m_plans.ResolveAnchor(object, tag);
    }
    ActionPlan* ResolveActionPlan(void* object) override { return m_ai.ResolveActionPlan(object); }
    Object* ResolveAIObject(void* reference) override { return m_ai.ResolveAIObject(reference); }
    std::unique_ptr<UnitAction> TakeUnitAction(void* reference) override { return m_ai.TakeUnitAction(reference); }
    void ReturnUnitAction(std::unique_ptr<UnitAction> action) override { m_ai.ReturnUnitAction(std::move(action)); }
    // The AI objects read: their handlers with the plans, their targets;
    // those no entity took are deleted (answers how many entities took
    // one).
    size_t FinishAIObjects() { return m_ai.Finish(); }
    // How many of those came back with a plan that holds actions.
    size_t GetPlansRestored() const { return m_ai.GetPlansRestored(); }

private:
    CGame& m_game;
    // The session's own script object as a block's object, known to the
    // script context as a live instance until the reader goes.
    void* Vouch(qlr::Instance* instance);
    std::vector<qlr::Instance*> m_vouched;
    // The island's scripts, which entity blocks make their entities from.
    qlr::ScriptModule* EntityModule() const;
    // The entity an entity block made of the object, or null.
    game::GameEntity* RestoredEntity(void* object) const;

    std::vector<std::string> m_accepted;
    std::vector<game::GameEntity*> m_restoredEntities;
    // The held items made, out of every world, until a rack takes them.
    std::vector<qlr::EntityRef> m_restoredItems;
    // The carriers' repair systems made of their blocks.
    static bool IsRepairSystemBlock(qlr::uint type, const char* className);
    std::vector<game::RepairSystem*> m_repairSystems;
    qlr::ScriptModule* m_previousModule = nullptr;
    SavedPlans m_plans;
    const SaveObjectives* m_objectives = nullptr;
    SaveGameAIBlocks m_ai;
};
