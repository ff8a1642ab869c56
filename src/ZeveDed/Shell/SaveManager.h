// The save manager as the shell uses it: the list of saves is read from the
// save folder again on its next use once it is marked dirty (a storage
// change, a profile's data loaded); the session loads a save through it.
// The framework's set-up makes it and its
// teardown deletes it.
#pragma once

class SaveManager {
public:
    virtual ~SaveManager() = default;
    virtual void MarkListDirty() = 0;
    // Reads the named save into the running game; false when it cannot.
    virtual bool LoadGame(const char* name) = 0;
};

// The save manager; null while none exists.
SaveManager* GetSaveManager();
void SetSaveManager(SaveManager* manager);
