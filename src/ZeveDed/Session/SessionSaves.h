// The session's saves: the running game written under its save record
// into "$saves:<name>.save" (a temporary file renamed once whole), the
// body of a save file (the leading values, then the object blocks), the
// restore of a session from one, the pending autosave and the automatic
// exit's save check. One belongs to each session (its parts) and works on
// the session's state; the game object's own content is its Serialize.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "math/qlr_vector.h"

class CGame;
class CustomObjectSet;
class VHCampaign;
class SaveGameReader;
class SaveInfo;
class SaveObjectives;

namespace game {
class GameEntity;
}

namespace qlr {
class FileSystem;
class MemoryBuffer;
class SerializeOutputAdapter;
} // namespace qlr

class SessionSaves {
public:
    explicit SessionSaves(CGame& game) : m_game(game) {}
    SessionSaves(const SessionSaves&) = delete;
    SessionSaves& operator=(const SessionSaves&) = delete;

    // Once a frame: a pending autosave is written when it is due and no
    // cutscene plays (nothing without an action world), then forgotten.
    void ProcessPendingAutosave();
    // The save manager's autosave, unless the storage refuses it.
    void SaveToSlot(bool urgent, const char* name);
    // The running game written under the record; false, and nothing
    // written, while the storage refuses or no island is played.
    bool Save(SaveInfo& record);
    // The save's body: the leading values, then the object blocks. False,
    // nothing written, without an action world.
    bool CreateContent(qlr::SerializeOutputAdapter& out);
    // The session restored from "$saves:<name>.save". A refused load
    // leaves the session's message and changes nothing.
    bool LoadGame(const char* name);
    // Whether the last load that restored the session read its blocks with
    // errors (what they held is partly lost).
    bool LastLoadReadWithErrors() const { return m_readWithErrors; }
    // The automatic exit's check: saves "run_check"; SaveCheckFrames
    // frames later has the game manager load it, and tells whether the
    // loaded game holds what was saved and whether the AI's units stand
    // where they stood; as many frames after the load tells how far the
    // AI's units stand from where the same frames took them before the
    // load.
    void RunSaveCheck();
    // A frame after RunSaveCheck.
    // True while the check has frames left to play.
    bool StepSaveCheck();
    static constexpr int SaveCheckFrames = 30;
    // The display name of a save: blanks for '_', the first letter upper case.
    static std::string GetSaveDisplayName(const char* name);
    // One block per custom game object of the set (none for null), named
    // by its script class.
    static void WriteCustomObjects(qlr::SerializeOutputAdapter& out, const CustomObjectSet* objects);
    // The campaign's objects in index order, each as a custom object named
    // after its script class; nothing without a campaign of the native
    // class.
    static void WriteCampaignObjects(qlr::SerializeOutputAdapter& out, const VHCampaign* campaign);

private:
    // What a save holds before its object blocks, read whole before the
    // session changes.
    struct LeadingValues;

    // The file's header, screenshot and body made and written, each step a
    // busy job.
    bool WriteSave(SaveInfo& record, qlr::FileSystem& files);
    void WriteLeadingValues(qlr::SerializeOutputAdapter& out);
    void WriteObjectBlocks(qlr::SerializeOutputAdapter& out, const std::vector<game::GameEntity*>& entities);
    // The blocks of the items the entity holds, each of its class.
    static void WriteHeldItems(qlr::SerializeOutputAdapter& out, game::GameEntity& holder);
    // The steps of a load. The reads answer the message of a refusal, or
    // null when the save may be loaded.
    bool ReadSaveFile(const char* name, const std::string& path, qlr::MemoryBuffer& buffer);
    const char* ReadSaveHeader(SaveGameReader& reader);
    const char* ReadLeadingValues(SaveGameReader& reader, LeadingValues& values);
    // The saved island's world comes up in restore mode: none of its start
    // events run.
    bool EnterSavedIsland(const LeadingValues& values);
    void RestoreSavedObjects(SaveGameReader& reader, SaveObjectives& objectives, const std::string& path);
    void RebuildIslandAfterRestore(int island);
    void ReviveTrackedEntities();
    void RestoreViewAndInterface(const LeadingValues& values);
    void FinishRestore();
    void CompareWithSaveCheck(const char* name);
    // The AI's living units by name with their positions; count takes how
    // many.
    static std::string DescribeAIUnitPositions(std::size_t& count);
    // The AI's living units by name with their positions.
    static std::map<std::string, qlr::Vector3> AIUnitPositions();
    double ActionWorldTime() const;

    CGame& m_game;
    // The content described before the save check's save, and the count
    // of tracked entities then.
    std::string m_saveCheck;
    std::size_t m_saveCheckTracked = 0;
    // The AI's units where they stood before that save, and how many.
    std::string m_saveCheckPositions;
    std::size_t m_saveCheckUnits = 0;
    // The save check's frames left before its load (stage 1) or before its
    // comparison (stage 2); where the frames before the load took the AI's
    // units.
    int m_saveCheckStage = 0;
    int m_saveCheckFramesLeft = 0;
    std::map<std::string, qlr::Vector3> m_saveCheckUnsaved;
    // The action world's time (ms) where the span being played began, and
    // the length of the span before the load.
    double m_saveCheckSpanStart = 0.0;
    double m_saveCheckSpanBefore = 0.0;
    // How many units the last load gave back a plan that holds actions.
    std::size_t m_plansRead = 0;
    bool m_readWithErrors = false;
};
