// The tactics managers of the sides: each side with an AI player gets one
// as its action world is set up, an instance of the AI script's class
// "SideTacticsManager" working for the side's AI side, registered with the
// game as the side's tactics object (CGame::AddTactic). Built, a manager
// registers with the world's AI; the world's teardown takes each back from
// there and deletes it while the handlers its records name still live.
// Main thread only.
#pragma once

#include <vector>

#include "script/qlr_instanceref.h"

class CGame;

class SideTactics {
public:
    static constexpr const char* kManagerClass = "SideTacticsManager";
    // The AI script's functions told of each manager made, and that forget
    // them all before they go.
    static constexpr const char* kAddFunction = "AddSideTacticsManager";
    static constexpr const char* kForgetFunction = "ForgetSideTacticsManagers";

    // One manager for every side that has an AI player and an AI side but
    // no tactics object yet. Nothing without the world's AI or the AI
    // script's class. The number made.
    unsigned Register(CGame& game);
    // The managers made here that still live leave the world's AI and are
    // deleted, the AI script told to forget them first.
    void Release();

private:
    std::vector<qlr::InstanceRef> m_made;
};
