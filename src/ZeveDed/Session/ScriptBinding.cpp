#include "ZeveDed/Session/ScriptBinding.h"

#include "ZeveDed/Control/ActionCamera.h"

#include "ZeveDed/AI/AIObjectNatives.h"
#include "ZeveDed/Bridge/AINatives.h"
#include "ZeveDed/Bridge/CustomGameObject.h"
#include "ZeveDed/Entities/StandIns/AIObjectClass.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstanceClass.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/ShellNatives.h"
#include "ZeveDed/Shell/VHAchievements.h"
#include "ZeveDed/Strategy/ObjectiveClass.h"
#include "ZeveDed/Strategy/GameProductionClass.h"
#include "ZeveDed/Strategy/GameProductionItemClass.h"
#include "ZeveDed/Strategy/GameStorageClass.h"
#include "ZeveDed/Strategy/InteractiveRepairZoneClass.h"
#include "ZeveDed/Strategy/RepairSystemClass.h"
#include "ZeveDed/Strategy/VHPlayerClass.h"
#include "ZeveDed/Strategy/VHTeleControlClass.h"
#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvariable.h"
#include "sound/qlr_xsoundset.h"

namespace {

// Upgrade flags, sound scenes, repair message priority and kind (one
// prefix, the values 0 to 3 twice), radio messages (81 numbered from 0,
// 81 itself unused, then none and any), cursors (17 unused), carrier
// bridge buttons (spelled as the scripts know them), carrier zones, island
// defence type and level, universal post events, storage kinds.
const ScriptBinding::Constant kFirstConstants[] = {
    {"EUPGRADE_M_SNOW", 0x100},
    {"EUPGRADE_M_VOLCANIC", 0x200},
    {"EUPGRADE_M_MARSHES", 0x400},
    {"EUPGRADE_M_AFTERBURNER", 0x800},
    {"EUPGRADE_M_ALL", 0xf00},
    {"EUPGRADE_W_SNOW", 0x10000},
    {"EUPGRADE_W_VOLCANIC", 0x20000},
    {"EUPGRADE_W_MUD", 0x40000},
    {"EUPGRADE_W_AFTERBURNER", 0x80000},
    {"EUPGRADE_W_ALL", 0xf0000},
    {"EUPGRADE_ALL", 0xf0f00},
    {"SS_ActionWorld", 0},
    {"SS_BridgeWorld", 1},
    {"SS_MenuWorld", 2},
    {"SS_AmbientSoundsGame", 3},
    {"SS_AmbientSounds", 4},
    {"ERPMSGP_NONE", 0},
    {"ERPMSGP_LOW", 1},
    {"ERPMSGP_HIGH", 2},
    {"ERPMSGP_ULTIMATE", 3},
    {"ERPMSGP_UNIT", 0},
    {"ERPMSGP_REPAIRSYSTEM", 1},
    {"ERPMSGP_SINGLE", 2},
    {"ERPMSGP_MULTIPLE", 3},
    {"ERADIO_UNIT_CARRIER", 0},
    {"ERADIO_UNIT_RIZIR", 1},
    {"ERADIO_UNIT_RORIDU", 2},
    {"ERADIO_UNIT_UNITS", 3},
    {"ERADIO_UNIT_RIZIR2", 4},
    {"ERADIO_UNIT_RIZIR3", 5},
    {"ERADIO_UNIT_RIZIR4", 6},
    {"ERADIO_UNIT_RIZIR5", 7},
    {"ERADIO_UNIT_RORIDU6", 8},
    {"ERADIO_UNIT_RORIDU7", 9},
    {"ERADIO_UNIT_RORIDU8", 10},
    {"ERADIO_UNIT_RORIDU9", 11},
    {"ERADIO_UNIT_0", 12},
    {"ERADIO_UNIT_1", 13},
    {"ERADIO_UNIT_2", 14},
    {"ERADIO_UNIT_3", 15},
    {"ERADIO_UNIT_4", 16},
    {"ERADIO_UNIT_5", 17},
    {"ERADIO_UNIT_6", 18},
    {"ERADIO_UNIT_7", 19},
    {"ERADIO_UNIT_8", 20},
    {"ERADIO_UNIT_9", 21},
    {"ERADIO_UNIT_UNDERATTACK", 22},
    {"ERADIO_UNIT_ENGAGEDENEMY", 23},
    {"ERADIO_UNIT_DESTROYED", 24},
    {"ERADIO_UNIT_LOWFUEL", 25},
    {"ERADIO_UNIT_LOWAMMO", 26},
    {"ERADIO_UNIT_NOFUEL", 27},
    {"ERADIO_UNIT_NOAMMO", 28},
    {"ERADIO_UNIT_DOCKED", 29},
    {"ERADIO_UNIT_LAUNCHED", 30},
    {"ERADIO_UNIT_LEAVINGTELEMETRY", 31},
    {"ERADIO_UNIT_OUTOFTELEMETRY", 32},
    {"ERADIO_UNIT_BACKTOTELEMETRY", 33},
    {"ERADIO_UNIT_PROGRAMCOMPLETED", 34},
    {"ERADIO_UNIT_READY", 35},
    {"ERADIO_UNIT_ONMOVE", 36},
    {"ERADIO_UNIT_ISSTUCK", 37},
    {"ERADIO_UNIT_ISFUBAR", 38},
    {"ERADIO_UNIT_HEAVILYDAMAGED", 39},
    {"ERADIO_UNIT_CANTLANDDUECARGO", 40},
    {"ERADIO_UNIT_CANTATTACK", 41},
    {"ERADIO_CARRIER_SUPERSTRUCTURE", 42},
    {"ERADIO_CARRIER_ENGINES", 43},
    {"ERADIO_CARRIER_CONTROLTOWER", 44},
    {"ERADIO_CARRIER_OFFENSE", 45},
    {"ERADIO_CARRIER_DEFENSE", 46},
    {"ERADIO_CARRIER_CRUISEMISSILE", 47},
    {"ERADIO_CARRIER_RIZIRLIFTS", 48},
    {"ERADIO_CARRIER_RORIDULEFT", 49},
    {"ERADIO_CARRIER_RORIDURIGHT", 50},
    {"ERADIO_CARRIER_REPAIRSYSTEM", 51},
    {"ERADIO_CARRIER_UAV", 52},
    {"ERADIO_CARRIER_BARQUE", 53},
    {"ERADIO_CARRIER_SAILING", 54},
    {"ERADIO_CARRIER_INOPERABLE", 55},
    {"ERADIO_CARRIER_TAKING_DAMAGE", 56},
    {"ERADIO_CARRIER_HEAVILY_DAMAGED", 57},
    {"ERADIO_CARRIER_REPAIRED", 58},
    {"ERADIO_CARRIER_REPAIRING", 59},
    {"ERADIO_STRAT_COURSE_SET", 60},
    {"ERADIO_STRAT_STOCKPILESELECTED", 61},
    {"ERADIO_STRAT_DESTINATION_REACHED", 62},
    {"ERADIO_STRAT_ISLAND_ATTACK_BEGIN", 63},
    {"ERADIO_STRAT_ISLAND_ATTACK_FAIL", 64},
    {"ERADIO_STRAT_ISLAND_ATTACK_CONQUERED", 65},
    {"ERADIO_STRAT_DEPLOYDEVICEDESTROYED", 66},
    {"ERADIO_STRAT_CARRIERDEPLOYING", 67},
    {"ERADIO_STRAT_CANTLEAVEVEHICLE_NOSPACE", 68},
    {"ERADIO_STRAT_CANTLEAVEVEHICLE_WATER", 69},
    {"ERADIO_STRAT_CANTLEAVEVEHICLE_SPEED", 70},
    {"ERADIO_TACTICS_ASSIST", 71},
    {"ERADIO_TACTICS_ATTACK", 72},
    {"ERADIO_TACTICS_DEPLOY_ALL", 73},
    {"ERADIO_TACTICS_DOCK_ALL", 74},
    {"ERADIO_TACTICS_EMERGENCY", 75},
    {"ERADIO_TACTICS_MOVE", 76},
    {"ERADIO_TACTICS_OFFENSIVE", 77},
    {"ERADIO_TACTICS_DEFENSIVE", 78},
    {"ERADIO_TACTICS_HOLD", 79},
    {"ERADIO_TACTICS_CONTINUE", 80},
    {"ERADIO_NONE", 82},
    {"ERADIO_ANY", 83},
    {"ECURSOR_ARROW", 0},
    {"ECURSOR_MAP_NORMAL", 1},
    {"ECURSOR_MAP_SELECT", 2},
    {"ECURSOR_MAP_ATTACK", 3},
    {"ECURSOR_MAP_MOVE", 4},
    {"ECURSOR_MAP_INACCESSIBLE", 5},
    {"ECURSOR_MAP_PAN", 6},
    {"ECURSOR_MAP_VSCROLL", 7},
    {"ECURSOR_MAP_HSCROLL", 8},
    {"ECURSOR_MAP_HACK", 9},
    {"ECURSOR_MAP_BUILD", 10},
    {"ECURSOR_MAP_AMMO", 11},
    {"ECURSOR_MAP_FUEL", 12},
    {"ECURSOR_MAP_HEAL", 13},
    {"ECURSOR_MAP_DOCK", 14},
    {"ECURSOR_MAP_ASSIST", 15},
    {"ECURSOR_MAP_USE", 16},
    {"ECURSOR_NONE", 18},
    {"CBB_EQUIP", 1002},
    {"CBB_DOCK", 1003},
    {"CBB_EXEC", 1004},
    {"CBB_UNDOCK", 1005},
    {"CBB_SUSPEND", 1006},
    {"CBB_REPAIR", 1007},
    {"CBB_PRODUCTION", 1008},
    {"CBB_SUPPLIES", 1009},
    {"CBB_STATS", 1010},
    {"CBB_NEXT_DECK_GUN", 1011},
    {"CBB_LAUCH_DRONES", 1012},
    {"CBB_DOCK_DRONES", 1013},
    {"CBB_LAUCH_VIEWING_DRON", 1014},
    {"CBB_VIEWING_DRON_CAMERA", 1015},
    {"CBB_LAUCH_CRUISE_MISSILE", 1016},
    {"ECARRIER_ZONE_SUPERSTRUCTURE", 0},
    {"ECARRIER_ZONE_ENGINES", 1},
    {"ECARRIER_ZONE_CONTROLTOWER", 2},
    {"ECARRIER_ZONE_OFFENSE", 3},
    {"ECARRIER_ZONE_DEFENSE", 4},
    {"ECARRIER_ZONE_CRUISEMISSILE", 5},
    {"ECARRIER_ZONE_RIZIRLIFTS", 6},
    {"ECARRIER_ZONE_RORIDULEFT", 7},
    {"ECARRIER_ZONE_RORIDURIGHT", 8},
    {"ECARRIER_ZONE_REPAIRSYSTEM", 9},
    {"ECARRIER_ZONE_COUNT", 10},
    {"ECARRIER_ZONE_INVALID", 11},
    {"EIDEFTYPE_DEFAULT", 0},
    {"EIDEFTYPE_GROUND", 1},
    {"EIDEFTYPE_BALLISTIC", 2},
    {"EIDEFTYPE_ANTIAIRCRAFT", 3},
    {"EIDEFTYPE_NONE", 4},
    {"EIDEFLEVEL_NONE", 0},
    {"EIDEFLEVEL_FUTILE", 1},
    {"EIDEFLEVEL_LIGHT", 2},
    {"EIDEFLEVEL_MEDIUM", 3},
    {"EIDEFLEVEL_HEAVY", 4},
    {"EUNI_DESTROYED", 1},
    {"EUNI_HACKED", 2},
    {"EUNI_NEXT", 3},
    {"EUNI_INIT", 4},
    {"EGAMESTORAGE_COMMON", 0},
    {"EGAMESTORAGE_STOCKPILE", 1},
    {"EGAMESTORAGE_CARRIER", 2},
    {"EGAMESTORAGE_BARQUE", 3},
    {"EGAMESTORAGE_PRODUCTION", 4},
    {"EGAMESTORAGE_UNIT", 5},
    {"EGAMESTORAGE_OBJECTIVE", 6},
};
// Repair priority.
const ScriptBinding::Constant kRepairPriorities[] = {
    {"EPRIORITY_LOW", 0},
    {"EPRIORITY_MEDIUM", 1},
    {"EPRIORITY_HIGH", 2},
    {"EPRIORITY_ULTIMATE", 3},
};
// Tele-control actions.
const ScriptBinding::Constant kTeleActions[] = {
    {"ETELEACTION_MOVE", 1},
    {"ETELEACTION_ATTACK", 2},
    {"ETELEACTION_DOCK", 3},
    {"ETELEACTION_LAUNCH", 4},
    {"ETELEACTION_ASSIST", 5},
    {"ETELEACTION_EMERGENCY", 6},
    {"ETELEACTION_OFFENSIVE", 7},
    {"ETELEACTION_DEFENSIVE", 8},
    {"ETELEACTION_HOLD", 9},
    {"ETELEACTION_CONTINUE", 10},
    {"ETELEACTION_SUSPEND", 11},
    {"ETELEACTION_ENABLE", 12},
};

// Each as a constant int global; a global of that name already there is
// taken and given the value.
template <size_t N> void DeclareConstants(qlr::ScriptModule* module, const ScriptBinding::Constant (&constants)[N])
{
    const qlr::VarType* type = module->FindType("int", false);
    for (const ScriptBinding::Constant& constant : constants)
        if (qlr::Variable* variable = module->AddVariable(constant.name, type, 0, qlr::VF_CONST))
            variable->value.i = constant.value;
}

void LinkShellFunctions(qlr::ScriptModule* module, bool first)
{
    if (first) {
        module->LinkFunction("BeginProfile", &shellnatives::BeginProfile);
        module->LinkFunction("EndProfile", &shellnatives::EndProfile);
        module->LinkFunction("GetGame", &shellnatives::GetGame);
        return;
    }
    module->LinkFunction("TestFunc", &shellnatives::TestFunc);
    module->LinkFunction("AddSplashScreen", &shellnatives::AddSplashScreen);
    module->LinkFunction("AddSplashVideo", &shellnatives::AddSplashVideo);
    module->LinkFunction("AddCreditsTextLine", &shellnatives::AddCreditsTextLine);
    module->LinkFunction("AddCreditsImageLine", &shellnatives::AddCreditsImageLine);
    module->LinkFunction("AddCreditsSpaceLine", &shellnatives::AddCreditsSpaceLine);
}

} // namespace

const std::vector<ScriptBinding::Constant>& ScriptBinding::Constants()
{
    static const std::vector<Constant> all = [] {
        std::vector<Constant> list(std::begin(kFirstConstants), std::end(kFirstConstants));
        list.insert(list.end(), std::begin(kRepairPriorities), std::end(kRepairPriorities));
        list.insert(list.end(), std::begin(kTeleActions), std::end(kTeleActions));
        return list;
    }();
    return all;
}

void ScriptBinding::BindGameClasses(qlr::ScriptModule* module)
{
    if (!module)
        return;
    if (!qlr::Timer::IsInitialized())
        qlr::Timer::Init();
    const std::uint64_t start = qlr::Timer::GetTicks();
    // The custom game objects' native class (its two natives bind on the
    // script class when the class cannot be bound).
    if (!BindCustomGameObject(module))
        qlr::LogSeamF(3, "!!! The scripts declare no class CustomGameObject: custom game objects keep no owner");
    VHAchievements::LinkNatives(module);
    LinkShellFunctions(module, true);
    // The game object's natives, then the player's.
    CGame::LinkNatives(module);
    module->LinkFunction("PlaySoundEx", &CGame::PlaySoundEx);
    // The storages and the production the players hand out, before the
    // players.
    GameStorageClass::Bind(module);
    GameProductionItemClass::Bind(module);
    GameProductionClass::Bind(module);
    VHPlayerClass::Bind(module);
    // The carriers' repair systems and their zones.
    RepairSystemClass::Bind(module);
    InteractiveRepairZoneClass::Bind(module);
    // The unit records and AI objects the entities hand out.
    game::EntityBasicClass::Bind(module);
    // The object's accessors only on the bound class, whose instances are
    // the AI objects.
    if (game::AIObjectClass::Bind(module)) {
        game::AIObjectNatives::Link(module);
        ainatives::LinkObjectPlanning(module);
    }
    DeclareConstants(module, kFirstConstants);
    // The repair system and repair zones have no natives of their own yet.
    DeclareConstants(module, kRepairPriorities);
    // The action camera's shield sprite.
    module->LinkMethod("ActionCamera", "GetCameraShield", &game::ActionCamera::GetCameraShield);
    ObjectiveClass::Bind(module);
    DeclareConstants(module, kTeleActions);
    // The tele-control and the unit randomizer's force descriptions.
    VHTeleControlClass::Bind(module);
    game::UnitRandomizerInstanceClass::Bind(module);
    LinkShellFunctions(module, false);
    if (auto linkNetNatives = GetGameParts().linkNetNatives)
        linkNetNatives(module);
    const qlr::VarType* real = module->FindType("float", false);
    for (const char* name : {"ShieldUV", "ShieldUV2"})
        module->AddVariable(name, real, 1, qlr::VF_REFERENCE);
    const std::uint64_t frequency = qlr::Timer::GetFrequency();
    const double ms = frequency ? double(qlr::Timer::GetTicks() - start) * 1000.0 / double(frequency) : 0.0;
    qlr::LogSeamF(0, "Bound the game's session classes and %zu constants in %.3f ms", Constants().size(), ms);
}
