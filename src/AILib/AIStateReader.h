// Reads the AI's section of a save back into the AI manager: the manager's
// block ("AIST", class "AIManager", its ticket counter) and, written inside
// it, the objects' blocks ("AIOB", one restored Object each, whatever
// script class the block names). Handler and custom-instance blocks
// ("AIHN", "CSTM") are their own readers' and are passed over here.
//
// The load fails, with a line in the log, on a save that does not open, a
// block of another tag, a section without exactly one manager block, a
// record its reader refuses (cut short, values out of range), or an
// object's target that names no object of the save. Objects are made only
// for the blocks the save holds (its table of contents, bounded by its
// size). Once all is read the objects go to the manager (filed by their
// static flag), which then runs its after-load step.
#pragma once

#include <cstdint>
#include <vector>

#include "core/qlr_serialize.h"

class Object;

namespace tideai {

class AIManager;

class AIStateReader : public qlr::SerializeInputAdapter {
public:
    AIStateReader(qlr::uint saveType, qlr::ushort major, qlr::ushort minor, qlr::CInputStream* stream,
                  qlr::StaticBuffer* pool, AIManager& manager);
    // Objects not handed to the manager go.
    ~AIStateReader() override;
    AIStateReader(const AIStateReader&) = delete;
    AIStateReader& operator=(const AIStateReader&) = delete;

    // The class names the save's factory must know for the blocks to be
    // made: "AIManager" and "Object".
    static void RegisterClasses();

    // Reads the section; false (logged) when it fails, and then no object
    // reaches the manager.
    bool Load();

    void* CreateObject(qlr::uint address, qlr::uint type, const char* className) override;
    void RestoreObject(void* object, qlr::uint type, const char* className) override;

private:
    bool Fail(const char* why);

    AIManager& m_manager;
    std::vector<Object*> m_objects;
    int m_stateBlocks = 0;
    bool m_failed = false;
    const char* m_failure = nullptr;
};

} // namespace tideai
