// The debug dumps a developer asks for at the console: the state of the
// game as the log shows it, at level 0. "discovery" lists every island by
// its template name with the number of sides that discovered it.
#pragma once

class DebugDumpSource;

class DebugDump {
public:
    explicit DebugDump(DebugDumpSource& source) : m_source(source) {}
    // Holds nothing of its own.
    ~DebugDump() = default;
    DebugDump(const DebugDump&) = delete;
    DebugDump& operator=(const DebugDump&) = delete;

    // The dump of that name; false (nothing written) for a name it does
    // not know.
    bool Run(const char* name) { return Dump(name); }

private:
    bool Dump(const char* name);
    void DumpDiscovery();

    DebugDumpSource& m_source;
};
