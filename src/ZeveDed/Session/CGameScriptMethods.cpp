// The game object's script methods that answer from the data templates, play
// sounds at an entity or at the game object, place hints, balloon tips and
// dialogs through the interface, keep the island links and the lobby lists,
// tell whether the carrier may sail between two map points, and send it
// (through the session's carrier orders).
#include "ZeveDed/Session/CGame.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/DialogPlayer.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/StrategicView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "sound/qlr_xsoundsource.h"
#include "sound/qlr_xsoundsystem.h"
#include "script/qlr_scriptlibrary.h"

namespace {

constexpr const char* kNoSuchSpawnLayer = "DOES NOT EXIST";
// The rate of fire of an item without weapon data.
constexpr float kDefaultWeaponFireRate = 0.15f;

} // namespace

const CItemTemplate* CGame::FindItemRow(int item)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CItemTemplateList* items = store ? store->GetItemList() : nullptr;
    const CItemTemplate* row = items ? items->Get(item) : nullptr;
    return row && !IsDummyRecord(*row) ? row : nullptr;
}

namespace {

// Up to four arguments, up to the first empty one.
std::vector<std::string> HintArgumentList(const char* a1, const char* a2, const char* a3, const char* a4)
{
    std::vector<std::string> args;
    for (const char* value : {a1, a2, a3, a4}) {
        if (!value || !*value)
            break;
        args.emplace_back(value);
    }
    return args;
}

} // namespace

int CGame::ShowHintEx(const char* text, const char* image, float duration, float width, const char* a1,
                      const char* a2, const char* a3, const char* a4)
{
    Hud* hud = GetScreenHud();
    if (!hud)
        return 0;
    const int id = hud->ShowHint(text ? text : "", image ? image : "", duration, width,
                                 HintArgumentList(a1, a2, a3, a4));
    ShowHintMessage(text);
    return id;
}

void CGame::ShowHintMessage(const char* text)
{
    // The hint's entry in the message log.
    AddLogEntry(text, {}, SessionMessageLog::HintType);
}

bool CGame::SetBalloonTipText(const char* text, const char* a1, const char* a2, const char* a3, const char* a4)
{
    Hud* hud = GetScreenHud();
    if (!hud || !m_mapShown || !m_strategicView || !m_strategicView->TargetAllowsBalloonTip())
        return false;
    return hud->SetBalloonTipText(text ? text : "", HintArgumentList(a1, a2, a3, a4));
}

int CGame::PlayDialog(const char* name, const char* text, int value)
{
    const UIManager* ui = GetUIManager();
    DialogPlayer* dialogs = ui ? ui->GetDialogPlayer() : nullptr;
    return dialogs ? dialogs->PlayDialog(ScriptDialogKind, name ? name : "", text ? text : "", value) : 0;
}

qlr::Instance* CGame::GetControlledPlayerObject() const
{
    return m_controlledPlayer ? m_controlledPlayer->GetScriptObject() : nullptr;
}

const char* CGame::FindArticleName(int item)
{
    const CItemTemplate* row = FindItemRow(item);
    return row ? row->Title.c_str() : "";
}

void CGame::ArticleName(int item, qlr::IVariable* name)
{
    qlr::scriptlib::StoreText(name, FindArticleName(item));
}

float CGame::ArticlePrice(int item) const
{
    const CItemTemplate* row = FindItemRow(item);
    return row ? row->ProductionValue : -1.0f;
}

float CGame::GetWeaponPower(int item) const
{
    const CItemTemplate* row = FindItemRow(item);
    if (!row || row->Category != WeaponItemCategory)
        return -1.0f;
    const CProjectileTemplate* projectile = row->ProjectileRef;
    if (!projectile || IsDummyRecord(*projectile))
        return 0.0f;
    const CImpactDamageTemplate* impact = projectile->ImpactDamageRef;
    if (!impact || IsDummyRecord(*impact))
        return 0.0f;
    const CWeaponDataTemplate* data = row->WeaponDataRef;
    const float rate = data && !IsDummyRecord(*data) ? data->FireRate : kDefaultWeaponFireRate;
    return impact->ValueC * rate;
}

const char* CGame::FindSpawnLayerName(int id)
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    const CMissionTemplateList* layers = store && id > 0 ? store->GetMissionList() : nullptr;
    const CMissionTemplate* row = layers ? layers->Get(id) : nullptr;
    if (!row || IsDummyRecord(*row)) {
        qlr::LogSeamF(3, "!!! SpawnLayerName(%d == invalid ID)", id);
        return kNoSuchSpawnLayer;
    }
    return row->Name.c_str();
}

void CGame::SpawnLayerName(int id, qlr::IVariable* name)
{
    qlr::scriptlib::StoreText(name, FindSpawnLayerName(id));
}

void CGame::AddMPMode(const char* name)
{
    if (Framework* framework = GetFramework())
        framework->AddMode(name);
}

void CGame::AddMPArena(const char* name, const char* world)
{
    if (Framework* framework = GetFramework())
        framework->AddArena(name, world);
}

void CGame::PlayScriptSound(unsigned scene, qlr::Instance* entity, const char* sound)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds || !sound)
        return;
    qlr::XSoundSource* source = m_soundSource.get();
    if (auto* emitter = dynamic_cast<game::GameEntity*>(entity))
        source = emitter;
    sounds->Play(scene, qlr::CStr(sound), ScriptSoundFlags, source, 0.0f);
}

void CGame::PlaySound(qlr::Instance* entity, const char* sound)
{
    PlayScriptSound(4, entity, sound);
}

void CGame::PlayGameSound(qlr::Instance* entity, const char* sound)
{
    PlayScriptSound(3, entity, sound);
}

void CGame::PlaySoundEx(int scene, qlr::Instance* entity, qlr::XSoundset* set, const char* sound, int flags,
                        float volume)
{
    qlr::XSoundSystem* sounds = qlr::XSoundSystem::GetCurrent();
    if (!sounds || !sound)
        return;
    auto* emitter = dynamic_cast<game::GameEntity*>(entity);
    unsigned playFlags = static_cast<unsigned>(flags);
    if (!entity)
        playFlags |= SoundWithoutEntityFlag;
    qlr::XSoundSource* source = emitter;
    if (set)
        sounds->Play(static_cast<unsigned>(scene), set, qlr::CStr(sound), playFlags, source, volume);
    else
        sounds->Play(static_cast<unsigned>(scene), qlr::CStr(sound), playFlags, source, volume);
}

qlr::XSoundset* CGame::LoadSoundSet(const char* name)
{
    return game::GameEntity::LoadSoundSet(name);
}

void CGame::CreateIslandLink(const char* a, const char* b)
{
    CreateIslandLinkByIndex(FindIslandIndex(a), FindIslandIndex(b));
}

int CGame::CheckCarrierPosition(const qlr::Vector3& from, const qlr::Vector3& to)
{
    const int start = FindNearestIsland2D(from.x, from.y);
    const int target = FindNearestIsland2D(to.x, to.y);
    if (start < 0 || target < 0)
        return -1;
    if (start != target)
        return -2;
    const AIManager* ai = GetAIManager();
    const qlr::Vector3 a = Strategy2Action(qlr::Vector3(from.x, from.y, 0.0f));
    const qlr::Vector3 b = Strategy2Action(qlr::Vector3(to.x, to.y, 0.0f));
    const float fromAction[3] = {a.x, a.y, a.z};
    const float toAction[3] = {b.x, b.y, b.z};
    if (!ai || ai->GetPathLength(fromAction, toAction) < 0.0f)
        return -3;
    return ai->CanCarrierReach(toAction) ? 1 : -4;
}

bool CGame::SendCarrierToPosition(VHPlayer* player, const qlr::Vector3& position, float heading)
{
    return m_subsystems.carrierOrders.SendCarrierToPosition(player, position, heading);
}

bool CGame::SendCarrierToIsland(VHPlayer* player, int island)
{
    return m_subsystems.carrierOrders.SendCarrierToIsland(player, island);
}
