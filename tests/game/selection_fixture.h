// A side with its carrier content (carrier, four Roridu, four Rizir, the
// mirror and the barque), a unit in every slot from 0 to 8, and a game
// face that records what the player's selection and lock ask of it.
#pragma once

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "script/qlr_scriptcontext.h"
#include "support/shipped_carrier_rows.h"

namespace selection_test {

struct RecordingSelection : PlayerSelectionSession {
    bool client = false, map = false, action = true, destroying = false, multiselect = false;
    unsigned modeBits = 0x6;
    std::vector<std::string> calls;
    std::vector<std::string> events;
    std::vector<int> buttons;
    qlr::Entity* directEntity = nullptr;
    std::vector<qlr::Entity*> directControl;
    float autoAim = 1.0f;

    bool IsSelectionNetworkClient() override { return client; }
    void SendUnitSwitch(unsigned kind, qlr::Entity* unit, int player) override
    {
        calls.push_back("switch " + std::to_string(kind) + (unit ? " unit " : " none ") + std::to_string(player));
    }
    bool IsSelectionMapShown() override { return map; }
    bool IsSelectionActionShown() override { return action; }
    bool IsSelectionWorldDestroying() override { return destroying; }
    qlr::Entity* GetDirectEntity() override { return directEntity; }
    void GiveDirectControl(qlr::Entity* entity) override { directControl.push_back(entity); }
    void StartLiveFeedBurst() override { calls.push_back("burst"); }
    void ClearMapHighlights() override { calls.push_back("highlights"); }
    void RaiseCarrierUnitEvent(qlr::Entity*, const char* name) override { events.push_back(std::string("unit ") + name); }
    void RaiseGameEvent(const char* name) override { events.push_back(name); }
    void MarkSlotButton(int slot) override { buttons.push_back(slot); }
    void MakeDefaultSelection() override { calls.push_back("default selection"); }
    unsigned GetControlModeBits() override { return modeBits; }
    bool IsMultiselectHeld() override { return multiselect; }
    void CloseMenuOnSelect() override { calls.push_back("close menu"); }
    void SetTargetMarker(const char* name, qlr::Entity* entity) override
    {
        calls.push_back(entity && name ? "marker set" : "marker cleared");
    }
    float GetAutoAimStrength() override { return autoAim; }

    // The cursor and the assembly's launch.
    std::vector<std::pair<int, bool>> cursors;
    bool blocking = false, commandBarOpen = false, steeringFree = true, moving = false, fullMode = true;
    unsigned debugFlags = 0;
    void SetCursor(int kind, bool blink) override { cursors.emplace_back(kind, blink); }
    bool IsCommandBarBlocking() override { return blocking; }
    bool IsCommandBarOpen() override { return commandBarOpen; }
    unsigned GetDebugFlags() override { return debugFlags; }
    bool IsSteeringFree() override { return steeringFree; }
    bool ShowsMovement() override { return moving; }
    bool IsFullControlMode() override { return fullMode; }
    void ResetController() override { calls.push_back("reset controller"); }
    void ReapplyDirections() override { calls.push_back("reapply directions"); }
    void CloseContextMenu() override { calls.push_back("close context menu"); }
};

struct SideRig {
    RecordingSelection session;
    VHPlayer player{1, "Me"};
    std::deque<game::Unit> units;

    SideRig()
    {
        PlayerSelectionSession::Install(&session);
        player.BuildAssemblies(ShippedCarrierRows());
        for (unsigned slot = 0; slot <= 8; ++slot) {
            units.emplace_back(nullptr, nullptr);
            // Live in the scripts' registry as a world's units are: the
            // side holds its current one with its serial.
            qlr::ScriptContext::RegisterInstance(&units.back());
            player.GetAssembly(slot)->Adopt(&units.back());
            player.GetAssembly(slot)->SetFlags(game::EntityBasic::Active);
            units.back().SetOrigin(qlr::Vector3(float(slot) * 100.0f, 0.0f, 0.0f));
        }
        // The carrier record starts as a naval start (destroyed, kept back)
        // until its carrier is spawned: here it is.
        player.GetAssembly(0)->ClearFlags(game::EntityBasic::NavalStart);
    }
    ~SideRig()
    {
        player.SetCurrentObject(nullptr, true);
        PlayerSelectionSession::Install(nullptr);
        for (const game::Unit& unit : units)
            qlr::ScriptContext::UnregisterInstance(&unit);
    }
    SideRig(const SideRig&) = delete;
    SideRig& operator=(const SideRig&) = delete;

    game::Unit* Unit(unsigned slot) { return &units[slot]; }
    // The slot of the current object's record; -1 without one.
    int CurrentSlot() const { return SlotOf(player.GetCurrentUnit()); }
    static int SlotOf(const qlr::Entity* entity)
    {
        const auto* unit = dynamic_cast<const game::InteractiveEntity*>(entity);
        const game::EntityBasic* record = unit ? unit->GetOwner() : nullptr;
        return record ? record->GetSlotIndex() : -1;
    }
};

} // namespace selection_test
