// The save manager: the list of the player's saves in the save folder
// ("$saves:"), their file names and slots, making, replacing, rotating and
// deleting saves, the latest save, and the pictures of saves, which a worker
// thread ("LoadSaveScreenshot") reads out of the files while the load and
// save menu asks for them.
//
// A save is written to a temporary file and renamed over its name only once
// it is whole; a replaced save's old file is deleted after the new one is
// in place, so a failed write keeps the old save.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/SaveInfo.h"
#include "ZeveDed/Shell/SaveManager.h"
#include "core/qlr_thread.h"

namespace qlr {
class MemoryBuffer;
}

namespace frontend {

class SaveManagerImpl : public qlr::CThread, public ::SaveManager {
public:
    // The most pictures kept; a new request beyond evicts the oldest.
    static constexpr int SCREENSHOT_CACHE = 7;
    // A picture longer than this, or than the rest of its file, is refused.
    static constexpr qlr::uint MAX_SCREENSHOT = 1u << 20;
    static constexpr int AUTO_START_LIMIT = 8;
    static constexpr int AUTO_LIMIT = 16;

    SaveManagerImpl();
    // Stops the worker first.
    ~SaveManagerImpl() override;

    // ---- The list
    // Reads the folder again when the list is dirty; false only while the
    // storage is busy.
    bool UpdateSaveList();
    int GetSaveCount() const { return static_cast<int>(m_saves.size()); }
    SaveInfo* GetSave(int index) const;
    int FindSave(const SaveInfo* save) const;
    bool HasSaves() const override;
    int CountSaves(int type);
    SaveInfo* GetLatestSave();
    bool HasLatestSave() { return GetLatestSave() != nullptr; }
    SaveInfo* GetMainSave() const { return m_mainSave.get(); }
    SaveInfo* GetQuickSave() const { return m_quickSave.get(); }
    int GetHighestNumber() const { return m_highestNumber; }
    void MarkListDirty() override { m_listDirty = true; }
    bool IsListDirty() const { return m_listDirty; }
    // Deletes every record (the files stay) and forgets the highest number.
    void Clear();

    // ---- Making saves
    // The session writes the save; null when it did not.
    std::unique_ptr<SaveInfo> CreateSave(int type, const char* description, const char* fileName);
    bool SaveMain() override;
    // Replaces the listed save at the index (a new save for any index not
    // below the count); the new index, or -1.
    int SaveUser(int index);
    int SaveAuto(bool atStart, const char* description) override;
    bool SaveDebug(const char* fileName) override;
    bool IsSaving() const { return m_saving; }
    // The file name the next numbered save of the type gets.
    std::string NextFileName(int type) const;

    // ---- Loading and deleting
    void LoadSave(const SaveInfo* save);
    int GetLatestSaveId() const override;
    bool LoadLatestSave() override;
    void DeleteSaveFile(const SaveInfo* save);
    void DeleteAllSaves() override;

    // ---- Pictures
    // The save's picture file, or null while the worker has not read it.
    qlr::MemoryBuffer* GetScreenshot(const SaveInfo* save);
    void StopScreenshotWorker();
    void SaveScreenshot(qlr::SerializeOutputAdapter& out) override;
    bool IsScreenshotBusy() const { return m_screenshotBusy; }
    // The paths the cache holds, least recently requested first.
    std::vector<std::string> GetCachedPaths() const;

    static std::string GetSavePath(const std::string& fileName) { return "$saves:" + fileName + ".save"; }

    void Run() override;

private:
    struct CacheEntry {
        std::string path;
        std::unique_ptr<qlr::MemoryBuffer> picture;
    };

    // Lists one file the folder search found; `file` is the scan's buffer,
    // reused from file to file.
    void ScanFile(const char* name, const char* prefix, qlr::MemoryBuffer& file);
    // Appends, sorts, and answers the record's new index.
    int Insert(std::unique_ptr<SaveInfo> save);
    void SortSaves();
    // Removes the listed save and deletes its file.
    void RemoveSave(int index);
    bool SecondCampaign() const;
    // Reads the picture of one file; null (logged) when it cannot.
    std::unique_ptr<qlr::MemoryBuffer> ReadScreenshot(const std::string& path) const;

    std::vector<std::unique_ptr<SaveInfo>> m_saves;
    std::unique_ptr<SaveInfo> m_quickSave;
    std::unique_ptr<SaveInfo> m_mainSave;
    bool m_screenshotBusy = false;
    bool m_listDirty = true;
    bool m_saving = false;
    int m_highestNumber = 0;
    qlr::CSemaphore m_requestSignal;
    qlr::CMutex m_cacheLock;
    std::atomic<int> m_stopRequest{0};
    std::vector<CacheEntry> m_screenshotCache;
};

// The process's save manager as this class; null while there is none or
// another kind is published.
SaveManagerImpl* GetFrontEndSaveManager();

} // namespace frontend
