// The developer's console commands: an engine event handler that takes the
// console's lines whose first word names one of its commands ("dump_"
// and the name of a debug dump) and runs the dump. The debug manager makes
// it only while the developer setting is on and no network session runs,
// and registers it with the engine for that time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/qlr_item.h"

namespace qlr {
class Engine;
}

class DebugDump;
class DebugDumpSource;

class DebugCommands : public qlr::EventHandler {
public:
    // Registers itself with the engine when one is given.
    DebugCommands(DebugDumpSource& source, qlr::Engine* engine);
    // Leaves the engine, deletes its dump and releases its records.
    ~DebugCommands() override;
    DebugCommands(const DebugCommands&) = delete;
    DebugCommands& operator=(const DebugCommands&) = delete;

    // Console events only; answers as HandleLine.
    int HandleEvent(const qlr::Event& event) override;
    // 1 when the line's first word is one of the commands (it then ran),
    // else 0: the line is left to the other handlers.
    int HandleLine(const char* text);

    // Destroys the command records in index order and frees their storage.
    void ReleaseRecords();
    std::size_t GetRecordCount() const { return m_records.size(); }
    bool HasDump() const { return m_dump != nullptr; }

private:
    // A command word and the dump it runs.
    struct Record {
        std::string command;
        std::string dump;
    };

    DebugDump* m_dump = nullptr;
    std::vector<Record> m_records;
    qlr::Engine* m_engine = nullptr;
};
