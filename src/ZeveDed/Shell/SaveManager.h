// The save manager as the shell uses it: the list of saves is read from the
// save folder again on its next use once it is marked dirty (a storage
// change, a profile's data loaded); the session writes its autosaves and
// the save's picture through it.
// The framework's set-up makes it and its
// teardown deletes it.
#pragma once

#include "core/qlr_serialize.h"

class SaveManager {
public:
    virtual ~SaveManager() = default;
    virtual void MarkListDirty() = 0;
    // What the front end asks: saves present, the latest save's record id
    // (-1 without one), loading the latest save, and deleting every save.
    virtual bool HasSaves() const { return false; }
    virtual int GetLatestSaveId() const { return -1; }
    virtual bool LoadLatestSave() { return false; }
    virtual void DeleteAllSaves() {}
    // An automatic save of the running game (type 0 at a mission's start,
    // else 1) under the description; its index in the list, or -1.
    virtual int SaveAuto(bool, const char*) { return -1; }
    // A save under the given file name that the list does not keep.
    virtual bool SaveDebug(const char*) { return false; }
    // The campaign's main save, over the previous one; false when the game
    // cannot make it now or the write failed.
    virtual bool SaveMain() { return false; }
    // The session's save writes the save's picture right after its header
    // record: the length as an unsigned 32-bit value, then the image file.
    virtual void SaveScreenshot(qlr::SerializeOutputAdapter& out) { out.WriteUInt32(0); }
};

// The save manager; null while none exists.
SaveManager* GetSaveManager();
void SetSaveManager(SaveManager* manager);
