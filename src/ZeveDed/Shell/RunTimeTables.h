// The game's run-time data tables and preloads as the shell builds them:
// the game constants read from the static data, the units' equipment tables
// built from its item templates, and the game's fonts, loaded once after the
// engine set-up and kept loaded until the API module's shutdown. The API
// module makes it when it is created and keeps it.
#pragma once

class RunTimeTables {
public:
    virtual ~RunTimeTables() = default;
    // Called between the resource manager's DisableLoad and EnableLoad.
    virtual void LoadGameConstants() = 0;
    virtual void BuildEquipmentTables() = 0;
    virtual void PreloadFonts() = 0;
    virtual void ReleasePreloadedFonts() = 0;
};

// The tables; null while none exist.
RunTimeTables* GetRunTimeTables();
void SetRunTimeTables(RunTimeTables* tables);
