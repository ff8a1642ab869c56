// What the debug dumps read of the game: its islands by number, each with
// its template name and the number of sides that have discovered it.
#pragma once

class DebugDumpSource {
public:
    virtual ~DebugDumpSource() = default;
    virtual int DumpIslandCount() { return 0; }
    // "" for an island without a template name.
    virtual const char* DumpIslandTemplateName(int) { return ""; }
    virtual unsigned DumpIslandDiscoveries(int) { return 0; }
};
