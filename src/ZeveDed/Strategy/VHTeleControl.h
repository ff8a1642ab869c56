// The scripts' remote control of the controlled player's units: the game
// asks the game script once for its tele-control object (a script class
// extending "VHTeleControl") and raises the tele-control's events on it.
// The scripts choose which units take part in an order ("OnBasicSelect")
// and hear the order carried out on each ("OnBasicProcess"); the natives
// give the orders, switch between the map and the action view, set the
// context menu and hand the announcements to the game's radio.
//
// It keeps no state of its own: the selection marks are the unit records',
// the orders are carried out by the strategy layer for the player, and the
// announcements are the radio's.
#pragma once

#include "script/qlr_instance.h"

namespace qlr {
class Class;
class Entity;
} // namespace qlr

class VHPlayer;

class VHTeleControl : public qlr::Instance {
public:
    // The order codes (the scripts' ETELEACTION_ constants).
    static constexpr int OrderMove = 1;
    static constexpr int OrderAttack = 2;
    static constexpr int OrderRecall = 3;
    static constexpr int OrderLaunch = 4;
    static constexpr int OrderAssist = 5;
    static constexpr int OrderEmergency = 6;
    static constexpr int OrderOffensive = 7;
    static constexpr int OrderDefensive = 8;
    static constexpr int OrderHold = 9;
    static constexpr int OrderContinue = 10;
    // The codes the owner's own operations use.
    static constexpr int OrderSuspend = 11;
    static constexpr int OrderEnable = 12;

    explicit VHTeleControl(const qlr::Class* cls) : qlr::Instance(cls) {}

    // The object as the tele-control it is; null for none, or an object of
    // a class that does not extend the bound "VHTeleControl".
    static VHTeleControl* From(qlr::Instance* object);

    // The radio message an order plays when it is given; -1 for none.
    static int RadioMessageOf(int code);

    // The selection of the units that take part in an order, over the
    // controlled player's unit records in list order; the number chosen.
    // The scripts are asked of every unit that may take part; mark sets or
    // clears the record's selection mark by their answer. When they choose
    // none, they are asked again of the units without the current one, and
    // highlight shows the ones chosen then.
    int Select(int code, bool highlight, bool mark);
    // Tells the scripts of every unit the order is carried out on: the
    // listed records, or (listedOnly false) those neither destroyed nor
    // kept.
    void Process(int code, bool listedOnly);
    // The order carried out on one unit (the owner's orders 11 and 12 on
    // each group member): its scripts hear it with the current unit.
    void ProcessUnit(int code, qlr::Entity* unit);
    // The radial menu's commands: whether the scripts would choose any unit
    // for the order (asked for assist, emergency, hold and continue), and
    // the order chosen and, when executed, carried out; target is the
    // attack's.
    bool CanOrder(int code);
    void Order(int code, bool execute, qlr::Entity* target = nullptr);

    // The natives: the orders given at once, without asking the scripts.
    void Move();
    void Attack(qlr::Entity* target);
    void Assist();
    void Emergency();
    void Offensive();
    void Defensive();
    void Hold();
    void Continue();
    bool HasDirectControl();
    bool CanSwitchToMap() { return true; }
    bool IsInMap();
    bool IsInAction();
    // To the map only from the action view and in a campaign; to the
    // action view only from the map.
    void Map();
    void Action();
    void ContextMenu(bool on);
    // The announcements, handed unchanged to the game's radio.
    void AddAnnouncement(int kind, int id, const char* text, float idle);
    void AnnounceSingle(int id);
    void CreateMultipleAnnouncement(int a, int b);
    bool ContainAnnouncement(int a, int b);
    void CancelAnnouncement(int a, int b);

private:
    // The owner's operation of the order and its radio message.
    void Give(int code, qlr::Entity* target);
};
