#include "ZeveDed/FrontEnd/SaveManagerImpl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "ZeveDed/FrontEnd/LoadSaveMenu.h"
#include "ZeveDed/FrontEnd/UIManagerImpl.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Shell/MusicPlayer.h"
#include "ZeveDed/Shell/SaveFileReader.h"
#include "common/qlr_memorybuffer.h"
#include "core/qlr_timer.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_findfileflags.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texturesave.h"
#include "shell/qlr_engine.h"
#include "core/qlr_logseam.h"

namespace frontend {

namespace {

// The trailing decimal number of a name; -1 without one.
int TrailingNumber(std::string_view name)
{
    size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    if (start == name.size() || name.size() - start > 9)
        return -1;
    int number = 0;
    for (size_t i = start; i < name.size(); ++i)
        number = number * 10 + (name[i] - '0');
    return number;
}

// The three words of a lower-case save name: split at '_', ending at the
// first '.', at the end, or after a third '_'.
void SplitName(std::string_view name, std::string_view parts[3])
{
    int part = 0;
    size_t start = 0;
    size_t at = 0;
    for (; at < name.size(); ++at) {
        const char c = name[at];
        if (c == '.')
            break;
        if (c == '_') {
            parts[part] = name.substr(start, at - start);
            start = at + 1;
            if (++part == 3)
                return;
        }
    }
    parts[part] = name.substr(start, at - start);
}

} // namespace

SaveManagerImpl::SaveManagerImpl() : qlr::CThread(65536), m_requestSignal(0, 32) {}

SaveManagerImpl::~SaveManagerImpl()
{
    StopScreenshotWorker();
    Clear();
}

SaveManagerImpl* GetFrontEndSaveManager()
{
    return dynamic_cast<SaveManagerImpl*>(::GetSaveManager());
}

// ---------------------------------------------------------------------------
// The list.

SaveInfo* SaveManagerImpl::GetSave(int index) const
{
    return index >= 0 && index < GetSaveCount() ? m_saves[static_cast<size_t>(index)].get() : nullptr;
}

int SaveManagerImpl::FindSave(const SaveInfo* save) const
{
    for (size_t i = 0; i < m_saves.size(); ++i)
        if (m_saves[i].get() == save)
            return static_cast<int>(i);
    return -1;
}

bool SaveManagerImpl::SecondCampaign() const
{
    const CGameManager* manager = GetGameManager();
    return manager && manager->IsSecondCampaign();
}

void SaveManagerImpl::Clear()
{
    // The open load/save menu's rows point at the records.
    if (UIManagerImpl* ui = GetFrontEnd())
        if (auto* menu = dynamic_cast<LoadSaveMenu*>(ui->FindLoadSaveMenu()))
            menu->ClearList();
    m_saves.clear();
    m_quickSave.reset();
    m_mainSave.reset();
    m_highestNumber = 0;
}

bool SaveManagerImpl::UpdateSaveList()
{
    if (!m_listDirty)
        return true;
    qlr::BeginTimeMeasure();
    Clear();
    qlr::Engine* engine = qlr::GetEngine();
    const int status = engine ? static_cast<int>(engine->GetStorageStatus()) : 1;
    if (status == 2) {
        qlr::EndTimeMeasure("SaveManager::UpdateSaveList");
        return false;
    }
    if (status == 0 && engine->ShowDeviceUI() == 0) {
        qlr::EndTimeMeasure("SaveManager::UpdateSaveList");
        return true;
    }
    const char* prefix = GetNamePrefix(SecondCampaign());
    if (qlr::FileSystem* fs = qlr::GetFileSystem()) {
        qlr::SFileDescription found;
        // The names alone: each file's size comes with its opening.
        if (qlr::VFindFile* search = fs->FindFile("$saves:*.save", found, qlr::FINDFILE_NAMES_ONLY)) {
            // One buffer for the whole scan: each file's bytes replace the last's.
            qlr::MemoryBuffer file(4096);
            do
                ScanFile(found.name, prefix, file);
            while (search->GetNext(found));
            delete search;
        }
    }
    SortSaves();
    m_listDirty = false;
    qlr::EndTimeMeasure("SaveManager::UpdateSaveList");
    return true;
}

void SaveManagerImpl::ScanFile(const char* name, const char* prefix, qlr::MemoryBuffer& file)
{
    // The name as found and a lower-case copy, within the file system's
    // bound; the path to open.
    constexpr size_t kMostName = qlr::FileSystem::MAX_NAME - 1;
    const std::string_view asFound(name, strnlen(name, kMostName));
    char lowerBytes[qlr::FileSystem::MAX_NAME];
    for (size_t i = 0; i < asFound.size(); ++i) {
        const char c = asFound[i];
        lowerBytes[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    const std::string_view lower(lowerBytes, asFound.size());
    std::string_view parts[3];
    SplitName(lower, parts);
    char slot[qlr::FileSystem::MAX_NAME];
    // A missing word is an empty view without characters.
    if (!parts[2].empty())
        std::memcpy(slot, parts[2].data(), parts[2].size());
    slot[parts[2].size()] = 0;
    const int slotType = GetSaveTypeFromSlot(slot);
    if (parts[0] != prefix || parts[1] != "save" || !IsListedType(slotType))
        return;

    static constexpr char kFolder[] = "$saves:";
    char path[sizeof kFolder + kMostName];
    std::memcpy(path, kFolder, sizeof kFolder - 1);
    std::memcpy(path + sizeof kFolder - 1, asFound.data(), asFound.size());
    path[sizeof kFolder - 1 + asFound.size()] = 0;
    auto record = std::make_unique<SaveInfo>();
    // The list needs the header record alone: the file's first bytes and its
    // tables are read, not the picture and the content between them. A
    // record that runs past the first bytes is read again from the whole
    // file.
    file.Reallocate(file.GetLength());
    qlr::uint head = 0;
    bool opened = LoadSaveFileHeader(path, file, head);
    bool read = false;
    bool whole = false;
    for (;;) {
        if (!opened)
            break;
        SaveFileReader reader(file);
        if (reader.IsValid())
            read = reader.ReadHeader(*record);
        const int reached = reader.GetAdapter().GetStream()->GetCurrentPosition();
        if (whole || !reader.IsValid() || reached <= static_cast<int>(head))
            break;
        record = std::make_unique<SaveInfo>();
        read = false;
        whole = true;
        file.Reallocate(file.GetSize());
        opened = LoadSaveFile(path, file);
    }
    if (!opened)
        qlr::LogSeamF(3, "Cannot open save file %s", path);
    else if (!read)
        qlr::LogSeamF(3, "Cannot read file structure of save file %s", path);
    record->invalid = !read;
    if (!read) {
        record->type = slotType;
        const size_t dot = asFound.rfind('.');
        record->fileName = std::string(asFound.substr(0, dot));
        std::string title(asFound.substr(0, asFound.find('.')));
        std::replace(title.begin(), title.end(), '_', ' ');
        if (!title.empty())
            title[0] = static_cast<char>(title[0] & ~0x20);
        record->title += title;
    }
    switch (record->type) {
    case SAVE_AUTO_START:
    case SAVE_AUTO:
    case SAVE_USER: {
        m_saves.push_back(std::move(record));
        const int number = TrailingNumber(lower.substr(0, lower.rfind('.')));
        m_highestNumber = std::max(m_highestNumber, number);
        break;
    }
    case SAVE_MAIN:
        // A later main or quick save replaces the record found before it.
        m_mainSave = std::move(record);
        break;
    case SAVE_QUICK:
        m_quickSave = std::move(record);
        break;
    default:
        break;
    }
}

void SaveManagerImpl::SortSaves()
{
    std::stable_sort(m_saves.begin(), m_saves.end(),
                     [](const std::unique_ptr<SaveInfo>& a, const std::unique_ptr<SaveInfo>& b) {
                         if (a->invalid != b->invalid)
                             return !a->invalid;
                         if (a->invalid)
                             return false;
                         // Saves of the same moment: the record made last first.
                         return a->time != b->time ? a->time > b->time : a->id > b->id;
                     });
}

int SaveManagerImpl::Insert(std::unique_ptr<SaveInfo> save)
{
    SaveInfo* record = save.get();
    m_saves.push_back(std::move(save));
    SortSaves();
    return FindSave(record);
}

void SaveManagerImpl::RemoveSave(int index)
{
    if (index < 0 || index >= GetSaveCount())
        return;
    DeleteSaveFile(m_saves[static_cast<size_t>(index)].get());
    m_saves.erase(m_saves.begin() + index);
}

bool SaveManagerImpl::HasSaves() const
{
    const_cast<SaveManagerImpl*>(this)->UpdateSaveList();
    return !m_saves.empty();
}

int SaveManagerImpl::CountSaves(int type)
{
    UpdateSaveList();
    return static_cast<int>(std::count_if(m_saves.begin(), m_saves.end(),
                                          [type](const std::unique_ptr<SaveInfo>& s) { return s->type == type; }));
}

SaveInfo* SaveManagerImpl::GetLatestSave()
{
    UpdateSaveList();
    SaveInfo* main = m_mainSave && !m_mainSave->invalid ? m_mainSave.get() : nullptr;
    SaveInfo* listed = nullptr;
    for (const auto& save : m_saves)
        if (!save->invalid) {
            listed = save.get();
            break;
        }
    if (main && listed)
        return main->time > listed->time ? main : listed;
    return main ? main : listed;
}

int SaveManagerImpl::GetLatestSaveId() const
{
    const SaveInfo* latest = const_cast<SaveManagerImpl*>(this)->GetLatestSave();
    return latest ? latest->id : -1;
}

// ---------------------------------------------------------------------------
// Making saves.

std::string SaveManagerImpl::NextFileName(int type) const
{
    char name[qlr::FileSystem::MAX_NAME];
    const char* prefix = GetNamePrefix(SecondCampaign());
    if (type == SAVE_AUTO_START || type == SAVE_AUTO || type == SAVE_USER)
        std::snprintf(name, sizeof name, "%s_save_%s_%d", prefix, GetSlotName(type), m_highestNumber + 1);
    else
        std::snprintf(name, sizeof name, "%s_save_%s", prefix, GetSlotName(type));
    return name;
}

std::unique_ptr<SaveInfo> SaveManagerImpl::CreateSave(int type, const char* description, const char* fileName)
{
    qlr::SDateTime now;
    now.SetCurrent();
    std::string name;
    if (fileName) {
        name = fileName;
    } else {
        name = NextFileName(type);
        if (type == SAVE_AUTO_START || type == SAVE_AUTO || type == SAVE_USER)
            ++m_highestNumber;
    }
    SessionMenus* game = GetSessionMenus();
    const char* island = game ? game->GetSaveIslandName() : "";
    std::string title = island && *island ? island : "unnamed island";
    if (description && *description)
        title += std::string(" - ") + description;
    auto record = std::make_unique<SaveInfo>(title, now, type, SAVE_RECORD_VERSION, name,
                                             game && game->IsCharacterControl());
    m_saving = true;
    const bool saved = game && game->Save(*record);
    m_saving = false;
    if (!saved)
        return nullptr;
    record->invalid = false;
    return record;
}

bool SaveManagerImpl::SaveMain()
{
    UpdateSaveList();
    SessionMenus* game = GetSessionMenus();
    if (!game || !game->CanSaveMain())
        return false;
    // The new main save goes over the old one's file only once written
    // whole; a failed write leaves the old save and its record.
    std::unique_ptr<SaveInfo> made = CreateSave(SAVE_MAIN, nullptr, nullptr);
    if (!made)
        return false;
    if (m_mainSave && m_mainSave->fileName != made->fileName)
        DeleteSaveFile(m_mainSave.get());
    m_mainSave = std::move(made);
    return true;
}

int SaveManagerImpl::SaveUser(int index)
{
    UpdateSaveList();
    std::unique_ptr<SaveInfo> made = CreateSave(SAVE_USER, nullptr, nullptr);
    if (!made)
        return -1;
    // The replaced save goes only once the new one is written.
    if (index >= 0 && index < GetSaveCount() && m_saves[static_cast<size_t>(index)]->fileName != made->fileName)
        RemoveSave(index);
    const int placed = Insert(std::move(made));
    if (GetCampaign())
        if (SessionMenus* game = GetSessionMenus())
            game->OnGameEvent("saveuser");
    return placed;
}

int SaveManagerImpl::SaveAuto(bool atStart, const char* description)
{
    const CGameManager* manager = GetGameManager();
    if (!manager || manager->GetProfile().empty())
        return -1;
    UpdateSaveList();
    const int type = atStart ? SAVE_AUTO_START : SAVE_AUTO;
    const int limit = atStart ? AUTO_START_LIMIT : AUTO_LIMIT;
    if (CountSaves(type) + 1 > limit)
        for (int i = GetSaveCount() - 1; i >= 0; --i)
            if (m_saves[static_cast<size_t>(i)]->type == type) {
                RemoveSave(i);
                break;
            }
    std::unique_ptr<SaveInfo> made = CreateSave(type, description, nullptr);
    if (!made)
        return -1;
    const int placed = Insert(std::move(made));
    if (GetCampaign())
        if (SessionMenus* game = GetSessionMenus())
            game->OnGameEvent("saveauto");
    return placed;
}

bool SaveManagerImpl::SaveDebug(const char* fileName)
{
    UpdateSaveList();
    return CreateSave(SAVE_DEBUG, nullptr, fileName) != nullptr;
}

// ---------------------------------------------------------------------------
// Loading and deleting.

void SaveManagerImpl::LoadSave(const SaveInfo* save)
{
    SessionMenus* game = GetSessionMenus();
    if (!save || (game && game->IsLoadingGame()))
        return;
    if (MusicPlayer* music = GetMusicPlayer())
        if (music->IsPlaying())
            music->Stop(0.0f);
    if (CGameManager* manager = GetGameManager())
        manager->LoadGame(save->fileName.c_str());
}

bool SaveManagerImpl::LoadLatestSave()
{
    const SaveInfo* latest = GetLatestSave();
    if (!latest)
        return false;
    LoadSave(latest);
    return true;
}

void SaveManagerImpl::DeleteSaveFile(const SaveInfo* save)
{
    if (qlr::FileSystem* fs = qlr::GetFileSystem(); fs && save)
        fs->Delete(GetSavePath(save->fileName).c_str());
}

void SaveManagerImpl::DeleteAllSaves()
{
    for (const auto& save : m_saves)
        DeleteSaveFile(save.get());
    DeleteSaveFile(m_quickSave.get());
    DeleteSaveFile(m_mainSave.get());
    Clear();
}

// ---------------------------------------------------------------------------
// Pictures.

qlr::MemoryBuffer* SaveManagerImpl::GetScreenshot(const SaveInfo* save)
{
    if (!save)
        return nullptr;
    const std::string path = GetSavePath(save->fileName);
    m_cacheLock.Lock();
    for (size_t i = 0; i < m_screenshotCache.size(); ++i) {
        if (m_screenshotCache[i].path != path)
            continue;
        if (i + 1 != m_screenshotCache.size()) {
            CacheEntry entry = std::move(m_screenshotCache[i]);
            m_screenshotCache.erase(m_screenshotCache.begin() + static_cast<long>(i));
            m_screenshotCache.push_back(std::move(entry));
        }
        qlr::MemoryBuffer* picture = m_screenshotCache.back().picture.get();
        m_cacheLock.Unlock();
        return picture;
    }
    if (m_screenshotCache.size() >= static_cast<size_t>(SCREENSHOT_CACHE))
        m_screenshotCache.erase(m_screenshotCache.begin());
    m_screenshotCache.push_back(CacheEntry{path, nullptr});
    m_cacheLock.Unlock();
    m_requestSignal.Release(1);
    if (!IsRunning())
        Start(0, "LoadSaveScreenshot");
    return nullptr;
}

std::vector<std::string> SaveManagerImpl::GetCachedPaths() const
{
    m_cacheLock.Lock();
    std::vector<std::string> paths;
    for (const CacheEntry& entry : m_screenshotCache)
        paths.push_back(entry.path);
    m_cacheLock.Unlock();
    return paths;
}

void SaveManagerImpl::StopScreenshotWorker()
{
    if (IsRunning()) {
        m_stopRequest.exchange(1);
        m_requestSignal.Release(1);
        while (IsRunning())
            qlr::CThread::Sleep(2);
    }
    WaitForExit();
    m_stopRequest.store(0);
}

std::unique_ptr<qlr::MemoryBuffer> SaveManagerImpl::ReadScreenshot(const std::string& path) const
{
    qlr::MemoryBuffer file(1024);
    if (!LoadSaveFile(path.c_str(), file)) {
        qlr::LogSeamF(3, "Cannot open save file %s", path.c_str());
        return nullptr;
    }
    SaveFileReader reader(file);
    SaveInfo header;
    if (!reader.IsValid() || !reader.ReadHeader(header)) {
        qlr::LogSeamF(3, "Cannot read file structure of save file %s", path.c_str());
        return nullptr;
    }
    std::unique_ptr<qlr::MemoryBuffer> picture = reader.ReadScreenshot(MAX_SCREENSHOT);
    if (!picture)
        qlr::LogSeamF(3, "Corrupt screenshot in save file %s", path.c_str());
    return picture;
}

void SaveManagerImpl::Run()
{
    for (;;) {
        qlr::CThread::WaitForSingle(m_requestSignal, 0xFFFFFFFFu);
        if (m_stopRequest.load() != 0)
            break;
        std::string path;
        m_cacheLock.Lock();
        for (size_t i = m_screenshotCache.size(); i-- > 0;)
            if (!m_screenshotCache[i].picture) {
                path = m_screenshotCache[i].path;
                break;
            }
        m_cacheLock.Unlock();
        if (path.empty())
            continue;
        std::unique_ptr<qlr::MemoryBuffer> picture = ReadScreenshot(path);
        if (!picture)
            continue;
        m_cacheLock.Lock();
        for (CacheEntry& entry : m_screenshotCache)
            if (entry.path == path && !entry.picture) {
                entry.picture = std::move(picture);
                break;
            }
        m_cacheLock.Unlock();
    }
    m_cacheLock.Lock();
    m_screenshotCache.clear();
    m_cacheLock.Unlock();
}

void SaveManagerImpl::SaveScreenshot(qlr::SerializeOutputAdapter& out)
{
    m_screenshotBusy = true;
    qlr::COutputStream* stream = out.GetStream();
    const int p0 = stream->GetCurrentPosition();
    out.WriteUInt32(0);
    const int p1 = stream->GetCurrentPosition();
    qlr::Engine* engine = qlr::GetEngine();
    qlr::Renderer* renderer = engine ? engine->GetRender() : nullptr;
    if (renderer) {
        SessionFrame* game = GetSessionFrame();
        // The island's view on black, the strategic map on its sea colour.
        const qlr::uint colour = game && game->HasActionWorld() ? 0u : (15u << 16 | 34u << 8 | 49u);
        qlr::RenderTarget* target = renderer->CreateRenderTarget(320, 240, 21, 75, 0, 0,
                                                                 renderer->GetBaseEDRAMOffset(), 0x80,
                                                                 qlr::CStr("SaveScreenshot"));
        if (target) {
            if (renderer->PushRenderTarget(0, target, 0, 0)) {
                renderer->ClearRenderTarget(7, nullptr, colour, 1.0f, 0);
                const bool began = !renderer->IsInScene() && renderer->BeginScene() == 0;
                if (began)
                    renderer->EndScene();
                renderer->PopRenderTarget(0);
                renderer->SkipNextPresent();
                qlr::SaveTextureToStream(*stream, target, qlr::IMAGEFILE_DDS);
            }
            target->Release();
        }
    }
    const int p2 = stream->GetCurrentPosition();
    stream->Seek(p0);
    out.WriteUInt32(static_cast<qlr::uint>(p2 - p1));
    stream->Seek(p2);
    m_screenshotBusy = false;
}

} // namespace frontend
