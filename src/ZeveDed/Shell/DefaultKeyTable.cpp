#include "ZeveDed/Shell/DefaultKeyTable.h"

const std::vector<DefaultKeyRow>& DefaultKeyTable()
{
    static const std::vector<DefaultKeyRow> rows = {
        {"w", "forward", 0},          {"s", "backward", 0},          {"a", "left", 0},
        {"d", "right", 0},            {"esc", "cancel", 0},          {"f", "use", 0},
        {"enter", "use", 0},          {"m", "map", 0},               {"c", "camera", 0},
        {"tab", "focustoggle", 0},    {"e", "lock", 0},              {"f5", "quicksave", 0},
        {"f9", "quickload", 0},       {"space", "quadmenu", 0},      {"1", "select1", 0},
        {"2", "select2", 0},          {"3", "select3", 0},           {"4", "select4", 0},
        {"5", "select5", 0},          {"6", "select6", 0},           {"2", "select6", 0x40},
        {"7", "select7", 0},          {"3", "select7", 0x40},        {"8", "select8", 0},
        {"4", "select8", 0x40},       {"9", "select9", 0},           {"5", "select9", 0x40},
        {"0", "select0", 0},          {"2", "multiselect2", 0x20},   {"3", "multiselect3", 0x20},
        {"4", "multiselect4", 0x20},  {"5", "multiselect5", 0x20},   {"6", "multiselect6", 0x20},
        {"7", "multiselect7", 0x20},  {"8", "multiselect8", 0x20},   {"9", "multiselect9", 0x20},
        {"slash", "execsuspend", 0},  {"minus", "dbg_skipcutscene", 0}, {"q", "elevate", 0},
        {"z", "relegate", 0},         {"control", "func_multiselect", 0}, {"shift", "func_function", 0},
        {"lmenu", "func_freelook", 0}, {"x", "crouch", 0},            {"shift", "sprint", 0},
        {"u", "s_equip", 0},          {"f1", "s_equip", 0},          {"p", "s_production", 0},
        {"f3", "s_production", 0},    {"i", "s_supplies", 0},        {"f4", "s_supplies", 0},
        {"r", "s_repair", 0},         {"o", "s_objectives", 0},      {"j", "s_messages", 0},
        {"l", "s_achievements", 0},   {"g", "s_dock", 0},            {"f2", "s_dock", 0},
        {"[", "wingman_select", 0},   {"]", "wingman_deselect", 0},  {"pgup", "dbg_god", 0},
        {"enter", "dbg_enter", 0},    {"backspace", "dbg_leave", 0}, {"r", "dbg_slowmotion", 0x20},
        {"t", "jump", 0},             {"y", "focusauto", 0},         {"apostrophe", "next", 0},
        {"semicolon", "prev", 0},     {"grave", "unit_prev", 0},     {"comma", "unit_next", 0},
        {"v", "stop", 0},             {"rcontrol", "fire", 0},
    };
    return rows;
}
