#include "standins/StandInInputManager.h"

#include <cstring>

#include "ZeveDed/Shell/DefaultKeyTable.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_logseam.h"
#include "core/qlr_services.h"
#include "files/qlr_xml.h"
#include "shell/qlr_engine.h"
#include "standins/GameStandIns.h"

namespace gamestandins {

namespace {

struct KeyName {
    unsigned code;
    const char* name;
};

// The keyboard's keys by their input-device numbers.
const KeyName kKeys[] = {
    {1, "esc"},        {2, "1"},          {3, "2"},          {4, "3"},          {5, "4"},
    {6, "5"},          {7, "6"},          {8, "7"},          {9, "8"},          {10, "9"},
    {11, "0"},         {12, "minus"},     {13, "equals"},    {14, "backspace"}, {15, "tab"},
    {16, "q"},         {17, "w"},         {18, "e"},         {19, "r"},         {20, "t"},
    {21, "y"},         {22, "u"},         {23, "i"},         {24, "o"},         {25, "p"},
    {26, "["},         {27, "]"},         {28, "enter"},     {29, "control"},   {30, "a"},
    {31, "s"},         {32, "d"},         {33, "f"},         {34, "g"},         {35, "h"},
    {36, "j"},         {37, "k"},         {38, "l"},         {39, "semicolon"}, {40, "apostrophe"},
    {41, "grave"},     {42, "shift"},     {43, "backslash"}, {44, "z"},         {45, "x"},
    {46, "c"},         {47, "v"},         {48, "b"},         {49, "n"},         {50, "m"},
    {51, "comma"},     {52, "period"},    {53, "slash"},     {54, "rshift"},    {55, "multiply"},
    {56, "alt"},       {57, "space"},     {58, "capslock"},  {59, "f1"},        {60, "f2"},
    {61, "f3"},        {62, "f4"},        {63, "f5"},        {64, "f6"},        {65, "f7"},
    {66, "f8"},        {67, "f9"},        {68, "f10"},       {87, "f11"},       {88, "f12"},
    {156, "numenter"}, {157, "rcontrol"}, {184, "ralt"},     {199, "home"},     {200, "up"},
    {201, "pgup"},     {203, "left"},     {205, "right"},    {207, "end"},      {208, "down"},
    {209, "pgdn"},     {210, "insert"},   {211, "delete"},
};

// The group an action of the default table belongs to.
const char* GroupOf(const std::string& action)
{
    if (action.rfind("dbg_", 0) == 0)
        return "debug";
    if (action.rfind("s_", 0) == 0 || action.rfind("select", 0) == 0 || action.rfind("multiselect", 0) == 0 ||
        action == "quicksave" || action == "quickload")
        return "shortcut";
    if (action == "forward" || action == "backward" || action == "left" || action == "right" || action == "cancel" ||
        action == "use")
        return "general";
    return "action";
}

KeyBinding Bind(const KeyBinding& key, unsigned modifiers)
{
    KeyBinding binding = key;
    binding.ctrl = modifiers & 0x20;
    binding.alt = modifiers & 0x40;
    binding.shift = modifiers & 0x80;
    return binding;
}

} // namespace

StandInInputManager::StandInInputManager()
{
    StepLog().emplace_back("CreateControlsModule");
    // The actions in the order the default table names them first; the
    // modifier keys' own actions are hidden, and the debug actions share
    // their keys with the others.
    for (const DefaultKeyRow& row : DefaultKeyTable()) {
        if (FindAction(row.action))
            continue;
        InputAction action;
        action.name = row.action;
        action.group = GroupOf(action.name);
        if (action.name.rfind("func_", 0) == 0)
            action.flags |= InputAction::HIDDEN;
        if (action.group == "debug")
            action.flags |= InputAction::SHARED;
        m_actions.push_back(std::move(action));
    }
    SetDefaultBindings();
}

void StandInInputManager::SetDefaultBindings()
{
    for (InputAction& action : m_actions)
        action.bindings.clear();
    for (const DefaultKeyRow& row : DefaultKeyTable()) {
        InputAction* action = FindAction(row.action);
        const KeyBinding key = FindKey(row.key, KeyBinding::KEY_HELD);
        if (action && key.code)
            action->bindings.push_back(Bind(key, row.modifiers));
    }
}

void StandInInputManager::Update(float timeSlice)
{
    ++m_steps;
    m_lastSlice = timeSlice;
    const bool mapKey = IsMapKeyDown();
    if (mapKey && !m_mapKeyDown)
        if (GameSession* game = GetGame())
            game->SwitchView();
    m_mapKeyDown = mapKey;
}

bool StandInInputManager::IsActionKeyDown(const char* name) const
{
    for (const InputAction& action : m_actions)
        if (action.name == name)
            for (const KeyBinding& key : action.bindings)
                if (key.code && KeyDown(key.code))
                    return true;
    return false;
}

unsigned StandInInputManager::GetMovementBits() const
{
    static const char* const actions[4] = {"left", "right", "forward", "backward"};
    unsigned bits = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (IsActionKeyDown(actions[i]))
            bits |= 1u << i;
    return bits;
}

KeyBinding StandInInputManager::FindKey(unsigned code) const
{
    KeyBinding key;
    for (const KeyName& entry : kKeys)
        if (entry.code == code) {
            key.code = entry.code;
            key.name = entry.name;
        }
    return key;
}

KeyBinding StandInInputManager::FindKey(const std::string& name, unsigned mask) const
{
    // Every key of the keyboard carries the flag the menus ask for.
    KeyBinding key;
    if ((mask & ~KeyBinding::KEY_HELD) != 0)
        return key;
    for (const KeyName& entry : kKeys)
        if (name == entry.name) {
            key.code = entry.code;
            key.name = entry.name;
        }
    return key;
}

bool StandInInputManager::KeyDown(unsigned code) const
{
    if (m_keyDown)
        return m_keyDown(code);
    Framework* framework = GetFramework();
    qlr::Engine* engine = framework ? framework->GetShellEngine() : nullptr;
    qlr::InputDeviceService* device = engine ? engine->GetInputDevice() : nullptr;
    return device && device->KeyState(code, false);
}

bool StandInInputManager::CaptureKey(KeyBinding& record)
{
    // A key still held from before is waited out; its release starts the
    // capture over.
    if (record.code & KeyBinding::KEY_HELD) {
        if (!KeyDown(record.code & ~KeyBinding::KEY_HELD))
            record = KeyBinding();
        return false;
    }
    record.ctrl = KeyDown(29);
    record.alt = KeyDown(56);
    record.shift = KeyDown(42);
    for (const KeyName& entry : kKeys) {
        if (entry.code == 29 || entry.code == 56 || entry.code == 42 || !KeyDown(entry.code))
            continue;
        record.code = entry.code;
        record.name = entry.name;
        return true;
    }
    return false;
}

void StandInInputManager::ReadSettings(const qlr::TiXmlElement* controls)
{
    if (!controls)
        return;
    // The settings' bindings replace the actions' own; the actions stay
    // where they are (the menus hold them).
    std::vector<std::vector<KeyBinding>> read(m_actions.size());
    std::vector<bool> named(m_actions.size(), false);
    size_t taken = 0;
    bool cut = false;
    for (const qlr::TiXmlElement* group = controls->FirstChildElement(); group; group = group->NextSiblingElement()) {
        for (const qlr::TiXmlElement* key = group->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
            const char* code = key->Attribute("code", static_cast<const char*>(nullptr)).cstr();
            const char* actionName = key->Attribute("action", static_cast<const char*>(nullptr)).cstr();
            if (!code || !actionName)
                continue;
            size_t index = 0;
            while (index < m_actions.size() && m_actions[index].name != actionName)
                ++index;
            const KeyBinding found = FindKey(code, KeyBinding::KEY_HELD);
            if (index == m_actions.size() || !found.code)
                continue;
            if (taken == MAX_BINDINGS) {
                cut = true;
                continue;
            }
            named[index] = true;
            const char* also = key->Attribute("also", "").cstr();
            KeyBinding binding = found;
            binding.ctrl = also && std::strstr(also, "ctrl");
            binding.alt = also && std::strstr(also, "alt");
            binding.shift = also && std::strstr(also, "shift");
            read[index].push_back(binding);
            ++taken;
        }
    }
    if (cut)
        qlr::LogSeamF(3, "Controls: more than %u key bindings in the settings; the rest are ignored",
                      static_cast<unsigned>(MAX_BINDINGS));
    // Once the settings hold bindings, a listed action they do not name has
    // none (the options menu writes every listed action's keys); hidden
    // actions keep theirs.
    const bool any = taken > 0;
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (named[i] || (any && !(m_actions[i].flags & InputAction::HIDDEN)))
            m_actions[i].bindings = std::move(read[i]);
}

} // namespace gamestandins
