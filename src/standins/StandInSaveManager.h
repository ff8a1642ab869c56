// Stand-in: the save manager records that its list must be read again.
#pragma once

#include "ZeveDed/Shell/SaveManager.h"

namespace gamestandins {

class StandInSaveManager : public SaveManager {
public:
    StandInSaveManager();
    void MarkListDirty() override;
    // No save content is read yet: the load is recorded and succeeds.
    bool LoadGame(const char* name) override;
};

} // namespace gamestandins
