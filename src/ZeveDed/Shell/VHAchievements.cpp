#include "ZeveDed/Shell/VHAchievements.h"

#include <strings.h>

#include <algorithm>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/GameSession.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "core/qlr_serializepool.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateLists.h"
#include "files/qlr_filesystem.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptnative.h"
#include "script/qlr_scriptvariable.h"
#include "scriptapi/qlr_quellarscript.h"

namespace {

constexpr qlr::uint FILE_CODE = qlr::MakeTypeCode('C', 'A', 'H', 'V');
constexpr unsigned short FILE_FLAGS = 1;
constexpr qlr::uint FILE_OBJECT = qlr::MakeTypeCode('S', 'T', 'A', 'T');
constexpr const char* STATES_FILE = "achievements.achv";
constexpr const char* STATISTICS_FILE = "achievements.stats";

ScriptEvent g_missionStart("OnIslandMissionStart");
ScriptEvent g_victory("OnStrategyGameVictory");
ScriptEvent g_victories("GetNumStrategyGameVictories");
ScriptEvent g_version("GetAchievementsVersion");
ScriptEvent g_enemyKill("OnEnemyKill");
ScriptEvent g_roadKill("OnCharacterRoadKill");
ScriptEvent g_mined("OnMinedResources");

VHAchievements* Current()
{
    return dynamic_cast<VHAchievements*>(GetAchievements());
}

bool AchieveNative(int id)
{
    VHAchievements* achievements = Current();
    return achievements && achievements->Achieve(id);
}

bool IsAchievedNative(int id)
{
    const VHAchievements* achievements = Current();
    return achievements && achievements->IsAchieved(id);
}

bool IsHiddenNative(int id)
{
    const VHAchievements* achievements = Current();
    return achievements && achievements->IsHidden(id);
}

const char* TitleNative(int id)
{
    const VHAchievements* achievements = Current();
    return achievements ? achievements->GetAchievementTitle(id) : nullptr;
}

const char* DescriptionNative(int id)
{
    const VHAchievements* achievements = Current();
    return achievements ? achievements->GetAchievementDesc(id) : nullptr;
}

// A method native answered by a function: the instance is not needed, the
// one achievements object holds the states.
template <class R, class... A> struct ObjectFreeThunk {
    static void Call(const qlr::NativeCall& call, qlr::Instance*, qlr::IVariable** args, qlr::Variable* result)
    {
        auto f = call.Target<R (*)(A...)>();
        qlr::native::Dispatch<R, A...>([f](auto&&... a) -> R { return f(std::forward<decltype(a)>(a)...); }, args,
                                       result, std::index_sequence_for<A...>{});
    }
};

template <class R, class... A> void LinkObjectFree(qlr::ScriptModule* module, const char* name, R (*entry)(A...))
{
    if (!module->LinkNativeMethod("VHAchievements", name,
                                  qlr::NativeCall::Make(&ObjectFreeThunk<R, A...>::Call, entry),
                                  qlr::native::SignatureOf<R, A...>()))
        qlr::LogSeamF(3, "Cannot link native VHAchievements.%s", name);
}

// The container's reader: the payload's values are read by the caller.
class AchievementsReader : public qlr::SerializeInputAdapter {
public:
    AchievementsReader(qlr::uint version, qlr::CInputStream* stream, qlr::StaticBuffer* pool)
        : qlr::SerializeInputAdapter(FILE_CODE, static_cast<unsigned short>(version), FILE_FLAGS, stream, pool)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint, const char*) override { return nullptr; }
    void RestoreObject(void*, qlr::uint, const char*) override {}
};

} // namespace

VHAchievements::VHAchievements() = default;

VHAchievements::~VHAchievements()
{
    HideInfo();
}

// ---------------------------------------------------------------------------
// The definitions and the natives.

void VHAchievements::Init()
{
    if (qlr::g_pScript)
        if (const qlr::Variable* result = qlr::g_pScript->CallFunction("InitAchievements"))
            m_script = static_cast<qlr::Instance*>(result->value.GetPtr());
    std::vector<AchievementDefinition> definitions;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    if (const CAchievementsTemplateList* list = store ? store->GetAchievementsList() : nullptr)
        for (const CAchievementsTemplate* row : list->GetRecords())
            if (row)
                definitions.push_back({row->ID, row->Name, row->Title, row->Description, row->Icon, row->Type,
                                       row->Hidden, row->Sort});
    LoadDefinitions(definitions, [](const AchievementDefinition& definition) {
        qlr::Variable* global = qlr::g_pScript ? qlr::g_pScript->GetVariable(definition.name.c_str()) : nullptr;
        if (global)
            global->value.SetInt(definition.id);
        return global != nullptr;
    });
}

void VHAchievements::LoadDefinitions(const std::vector<AchievementDefinition>& definitions,
                                     const std::function<bool(const AchievementDefinition&)>& publish)
{
    for (const AchievementDefinition& definition : definitions) {
        if (!publish(definition)) {
            qlr::LogSeamF(4, "Cannot find achievement definition variable %s. Achievement ignored.",
                          definition.name.c_str());
            continue;
        }
        m_states.emplace(definition.id, AchievementState{definition, false, false});
    }
}

bool VHAchievements::IsTrial() const
{
    const CGameManager* manager = GetGameManager();
    return manager && (manager->GetFlags() & (CGameManager::FLAG_PREVIEW | CGameManager::FLAG_BETA));
}

bool VHAchievements::Achieve(int id)
{
    auto state = m_states.find(id);
    if (IsTrial() || state == m_states.end() || state->second.achieved)
        return false;
    state->second.achieved = true;
    state->second.stored = false;
    m_dirty = true;
    if (std::find(m_pending.begin(), m_pending.end(), id) == m_pending.end())
        m_pending.push_back(id);
    return true;
}

bool VHAchievements::IsAchieved(int id) const
{
    auto state = m_states.find(id);
    return state != m_states.end() && state->second.achieved;
}

bool VHAchievements::IsHidden(int id) const
{
    auto state = m_states.find(id);
    return state != m_states.end() && !state->second.achieved && state->second.definition.hidden;
}

const char* VHAchievements::GetAchievementTitle(int id) const
{
    auto state = m_states.find(id);
    return state == m_states.end() ? nullptr : state->second.definition.title.c_str();
}

const char* VHAchievements::GetAchievementDesc(int id) const
{
    auto state = m_states.find(id);
    return state == m_states.end() ? nullptr : state->second.definition.description.c_str();
}

int VHAchievements::GetCategory(int type)
{
    switch (type) {
    case 1:
        return 3;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Profiles and files.

void VHAchievements::Reset()
{
    for (auto& [id, state] : m_states)
        state.achieved = false;
    m_pending.clear();
    m_dirty = false;
    m_loaded = false;
    m_profile.clear();
}

void VHAchievements::SelectProfile(const std::string& profile)
{
    Reset();
    ReadFile(STATES_FILE, true);
    m_loaded = true;
    m_profile = profile;
}

bool VHAchievements::IsProfile(const std::string& profile) const
{
    return !profile.empty() && strcasecmp(m_profile.c_str(), profile.c_str()) == 0;
}

void VHAchievements::ReloadStatistics()
{
    ReadFile(STATISTICS_FILE, false);
}

bool VHAchievements::Save(bool skipWrite)
{
    if (IsTrial())
        return true;
    if (!m_loaded)
        return false;
    const bool written = skipWrite || WriteFile(STATES_FILE);
    m_dirty = false;
    return written;
}

int VHAchievements::GetVersion() const
{
    if (m_version)
        return m_version();
    if (const qlr::Variable* result = m_script ? g_version.Raise(m_script) : nullptr)
        return result->value.GetInt();
    return 1;
}

void VHAchievements::WriteStatistics(qlr::SerializeOutputAdapter& out)
{
    out.BeginObject(FILE_OBJECT, nullptr, this);
    if (m_script)
        m_script->Serialize(out);
    out.EndObject();
}

bool VHAchievements::ReadStatistics(qlr::SerializeInputAdapter& in)
{
    const auto& toc = in.GetTOC();
    if (toc.Count() == 0)
        return true;
    if (toc.Count() != 1 || toc[0].type != FILE_OBJECT)
        return false;
    if (m_script) {
        in.Seek(static_cast<int>(toc[0].offset) + 5 - in.GetStream()->GetCurrentPosition());
        m_script->Serialize(in);
    }
    return !in.HasReadError();
}

bool VHAchievements::WriteFile(const char* fileName)
{
    qlr::FileSystem* fs = qlr::GetFileSystem();
    if (!fs)
        return false;
    const qlr::uint version = static_cast<qlr::uint>(GetVersion());
    qlr::MemoryBuffer buffer(1024);
    qlr::CMemoryOutputStream stream(&buffer);
    qlr::SerializeOutputAdapter out(FILE_CODE, static_cast<unsigned short>(version), FILE_FLAGS, &stream);
    out.WriteUInt32(static_cast<qlr::uint>(m_states.size()));
    for (auto& [id, state] : m_states) {
        out.WriteInt32(id);
        out.WriteBool(state.achieved);
    }
    WriteStatistics(out);
    if (!out.Close())
        return false;
    for (auto& [id, state] : m_states)
        state.stored = true;
    const std::string path = std::string("$saves:") + fileName;
    const std::string temporary = path + ".part";
    static const std::u16string title = u"Statistics";
    static const std::u16string description = u"Varnhold:Nerith mission statistics";
    bool written = fs->SaveContent(qlr::ContentType(3), temporary.c_str(), title.c_str(), description.c_str(),
                                   buffer.GetData(), static_cast<int>(buffer.GetSize())) &&
                   fs->Rename(temporary.c_str(), path.c_str());
    if (!written && fs->FileExists(temporary.c_str()))
        fs->Delete(temporary.c_str());
    return written;
}

bool VHAchievements::ReadFile(const char* fileName, bool withStates)
{
    qlr::FileSystem* fs = qlr::GetFileSystem();
    const std::string path = std::string("$saves:") + fileName;
    qlr::MemoryBuffer buffer(1024);
    if (!fs || !fs->FileExists(path.c_str()) || !fs->LoadContent(qlr::ContentType(1), path.c_str(), buffer))
        return false;
    return ReadBytes(buffer, withStates);
}

bool VHAchievements::ReadBytes(qlr::MemoryBuffer& buffer, bool withStates)
{
    buffer.Seek(0);
    qlr::CMemoryInputStream stream(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(
        qlr::CreateStaticBuffer(qlr::SerializeStringPoolSize(buffer.GetData(), buffer.GetSize()), 0));
    AchievementsReader in(static_cast<qlr::uint>(GetVersion()), &stream, pool.get());
    if (!in.IsValid())
        return false;
    std::map<int32_t, AchievementState> states = m_states;
    if (withStates) {
        const qlr::uint count = in.ReadUInt32();
        // Each entry takes ten bytes of the file.
        const int rest = stream.GetSize();
        if (in.HasReadError() || rest < 0 || count > static_cast<qlr::uint>(rest) / 10)
            return false;
        for (qlr::uint i = 0; i < count; ++i) {
            const int id = in.ReadInt32();
            const bool achieved = in.ReadBool();
            auto state = states.find(id);
            if (state != states.end()) {
                state->second.achieved = achieved;
                state->second.stored = true;
            }
        }
        if (in.HasReadError())
            return false;
    }
    // The statistics' object must be whole before the states are taken.
    const auto& toc = in.GetTOC();
    if (toc.Count() > 1 || (toc.Count() == 1 && toc[0].type != FILE_OBJECT))
        return false;
    m_states = std::move(states);
    return ReadStatistics(in);
}

// ---------------------------------------------------------------------------
// Events and the panel.

void VHAchievements::StartMission()
{
    if (m_script)
        g_missionStart.Raise(m_script);
}

void VHAchievements::RecordCampaignComplete()
{
    if (m_script)
        g_victory.Raise(m_script);
}

int VHAchievements::GetCompletionState() const
{
    const qlr::Variable* result = m_script ? g_victories.Raise(m_script) : nullptr;
    return result ? result->value.GetInt() : 0;
}

void VHAchievements::SetPanel(std::unique_ptr<AchievementPanel> panel)
{
    HideInfo();
    m_panel = std::move(panel);
}

void VHAchievements::HideInfo()
{
    if (m_panel && m_panelShown)
        m_panel->Hide();
    m_panelShown = false;
    m_panelState = PANEL_IDLE;
    m_panelPhase = 0.0f;
}

void VHAchievements::PlacePanel(float t)
{
    if (m_panel && m_panelShown)
        m_panel->SetProgress(t);
}

void VHAchievements::ShowNext()
{
    const int id = m_pending.front();
    m_pending.erase(m_pending.begin());
    auto state = m_states.find(id);
    if (state == m_states.end() || IsTrial() || !m_panel || !m_panel->Show(state->second.definition))
        return;
    m_panelShown = true;
    m_panelState = PANEL_IN;
    m_panelPhase = 0.0f;
    PlacePanel(0.0f);
}

void VHAchievements::LinkNatives(qlr::ScriptModule* module)
{
    if (!module || !module->FindClass("VHAchievements"))
        return;
    LinkObjectFree(module, "Achieve", &AchieveNative);
    LinkObjectFree(module, "IsAchieved", &IsAchievedNative);
    LinkObjectFree(module, "IsHidden", &IsHiddenNative);
    LinkObjectFree(module, "GetAchievementTitle", &TitleNative);
    LinkObjectFree(module, "GetAchievementDesc", &DescriptionNative);
}

void VHAchievements::RaiseEnemyKill(int victimKind, int killerKind, bool flag, bool killerIsCarrierUnit)
{
    if (m_script && victimKind != 0 && killerKind != 0)
        g_enemyKill.Raise(m_script, victimKind, killerKind, flag ? 1 : 0, killerIsCarrierUnit ? 1 : 0);
}

void VHAchievements::RaiseCharacterRoadKill()
{
    if (m_script)
        g_roadKill.Raise(m_script);
}

void VHAchievements::Update(float timeSlice)
{
    GameSession* session = GetGame();
    if (const float mined = session ? session->TakeMinedResources() : 0.0f; mined > 0.0f) {
        const CGameManager* manager = GetGameManager();
        if (m_script && manager && (manager->GetFlags() & CGameManager::FLAG_CLASSIC))
            g_mined.Raise(m_script, static_cast<double>(mined));
    }
    if (m_dirty)
        m_dirty = false;
    const GameSession* game = GetGame();
    if (game && (game->InCutscene() || const_cast<GameSession*>(game)->IsMainMenuShown()))
        return;
    if (m_panelShown) {
        switch (m_panelState) {
        case PANEL_IN:
            m_panelPhase += SlideRate * timeSlice;
            if (m_panelPhase >= 1.0f) {
                m_panelPhase = 0.0f;
                m_panelState = PANEL_SHOWN;
                PlacePanel(1.0f);
            } else {
                PlacePanel(m_panelPhase);
            }
            break;
        case PANEL_SHOWN:
            m_panelPhase += timeSlice;
            if (m_panelPhase >= ShowSeconds) {
                m_panelPhase = 0.0f;
                m_panelState = PANEL_OUT;
            }
            break;
        case PANEL_OUT:
            m_panelPhase += SlideRate * timeSlice;
            if (m_panelPhase >= 1.0f) {
                PlacePanel(0.0f);
                HideInfo();
            } else {
                PlacePanel(1.0f - m_panelPhase);
            }
            break;
        default:
            break;
        }
        return;
    }
    if (!m_pending.empty())
        ShowNext();
}
