#include "ZeveDed/Shell/RunTimeTables.h"

#include <cstdio>

#include "AILib/CharacterAnimationPilot.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/TableStorage.h"
#include "common/qlr_memory.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"

namespace {

constexpr float kDecalSizeScale = 32.0f;
// The game constants of the characters' stumble.
constexpr int StumbleHealthConstant = 13111;
constexpr int StumbleChanceConstant = 13112;
const char* const kFontSizeTexts[RunTimeTables::FontSizes] = {"12", "16", "22", "28", "48"};

// The rows of a list, its dummy row left out.
template <class List, class Visit> void ForEachTableRow(const List* list, Visit visit)
{
    if (!list)
        return;
    for (const auto* row : list->GetRecords())
        if (row && row->ID >= 0)
            visit(*row);
}

// Which equip set a mount point's name puts an item in, and whether as a
// main mount: the names are tested in this order, each as a part of the
// mount point's name (the Roridu's four weapon mounts all hold the first).
struct EquipMountName {
    const char* part;
    int set; // 0 Rizir, 1 Roridu, 2 soldier
    bool mainMount;
};
const EquipMountName kEquipMountNames[] = {
    {"DorazIzu", 0, true}, {"DerizUrezu", 0, false}, {"RizedaRidir", 1, true},
    {"VurovoZeza", 1, true}, {"Character", 2, true},
};

} // namespace

RunTimeTables::RunTimeTables()
{
    qlr::MemoryManager::RegisterFlushableObject(this);
}

RunTimeTables::~RunTimeTables()
{
    qlr::MemoryManager::UnregisterFlushableObject(this);
    FreeMaterialTables();
    ReleasePreloadedFonts();
}

void RunTimeTables::Flush(unsigned)
{
    // The maps keep no spare storage; the camouflage sets of a row do.
    for (auto& [cammoId, sets] : m_cammo)
        ReleaseSpareTableStorage(sets);
    ReleaseSpareTableStorage(m_rizirItems);
    ReleaseSpareTableStorage(m_roriduItems);
    ReleaseSpareTableStorage(m_soldierItems);
    ReleaseSpareTableStorage(m_fonts);
}

void RunTimeTables::LoadGameConstants()
{
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    GetGameConstants().Load(store);
    // The characters' stumble: the health below which a hit may start one,
    // and the chance that it does.
    CharacterAnimationPilot::SetStumbleTuning(GetGameConstants().Get(StumbleHealthConstant, 0.25f),
                                              GetGameConstants().Get(StumbleChanceConstant, 0.3f));
    FreeMaterialTables();
    if (!store)
        return;
    ForEachTableRow(store->GetMaterialSourceList(), [this](const CMaterialSourceTemplate& row) {
        auto pair = std::make_unique<MaterialPair>(row.Material);
        if (!row.SupressLoad)
            pair->Load(0);
        m_materialSources[row.ID] = std::move(pair);
    });
    ForEachTableRow(store->GetDecalList(), [this](const CDecalTemplate& row) {
        auto decal = std::make_unique<DecalInfo>(row.Object);
        decal->flags = row.DecalFlag ? static_cast<std::int32_t>(MaterialPair::SecondVariantFlag) : 0;
        decal->water = row.IsWaterDecal ? 1 : 0;
        decal->minSize = row.MinSize * kDecalSizeScale;
        decal->maxSize = row.MaxSize * kDecalSizeScale;
        decal->time = row.Time;
        decal->speed = row.Speed;
        decal->material.Load(static_cast<unsigned>(decal->flags));
        m_decals[row.ID] = std::move(decal);
    });
    ForEachTableRow(store->GetCammoMaterialList(), [this](const CCammoMaterialTemplate& row) {
        CammoMaterialSet set;
        set.row = &row;
        set.names[0] = row.PlayerNeutral;
        set.names[1] = row.Player1;
        set.names[2] = row.Player2;
        set.names[3] = row.Player3;
        set.primary = row.Primary;
        set.secondary = row.Secondary;
        m_cammo[row.CammoRef ? row.CammoRef->ID : row.Cammo].push_back(std::move(set));
    });
}

void RunTimeTables::FreeMaterialTables()
{
    m_decals.clear();
    m_cammo.clear();
    m_materialSources.clear();
}

void RunTimeTables::BuildEquipmentTables()
{
    std::map<std::int32_t, EquipTableEntry> sets[3];
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    ForEachTableRow(store ? store->GetItemMountPointList() : nullptr, [&sets](const CItemMountPointTemplate& row) {
        const CMountPointTemplate* mount = row.MountPointRef;
        const CItemTemplate* item = row.ItemRef;
        if (!mount || mount->ID < 0 || !item || item->ID < 0 || IsDummyRecord(*item) ||
            item->Name.find("armor") != std::string::npos)
            return;
        for (const EquipMountName& name : kEquipMountNames) {
            if (mount->Name.find(name.part) == std::string::npos)
                continue;
            // The first pair an item enters with stays.
            sets[name.set].emplace(item->ID, EquipTableEntry{item, name.mainMount});
            return;
        }
    });
    std::vector<EquipTableEntry>* lists[3] = {&m_rizirItems, &m_roriduItems, &m_soldierItems};
    for (int i = 0; i < 3; ++i) {
        lists[i]->clear();
        for (const auto& [id, entry] : sets[i])
            lists[i]->push_back(entry);
    }
    qlr::LogSeamF(0,
                  "Initializing item equip table: %d equippable items found for Rizir, %d for Roridu and %d for "
                  "soldiers.",
                  int(m_rizirItems.size()), int(m_roriduItems.size()), int(m_soldierItems.size()));
}

void RunTimeTables::PreloadFonts()
{
    qlr::WidgetManager* widgets = qlr::g_pWidgetManager;
    if (!widgets)
        return;
    for (const char* size : kFontSizeTexts) {
        char name[64];
        std::snprintf(name, sizeof name, "gui/fonts/%s%s", "tidetextpro", size);
        if (qlr::RenderFont* font = widgets->GetFont(qlr::CStr(name), 1.0f))
            m_fonts.push_back(font);
    }
}

void RunTimeTables::ReleasePreloadedFonts()
{
    for (qlr::RenderFont* font : m_fonts)
        font->Release();
    m_fonts.clear();
}

const MaterialPair* RunTimeTables::FindMaterialSource(std::int32_t materialSourceId) const
{
    const auto it = m_materialSources.find(materialSourceId);
    return it == m_materialSources.end() ? nullptr : it->second.get();
}

const DecalInfo* RunTimeTables::FindDecal(std::int32_t decalId) const
{
    const auto it = m_decals.find(decalId);
    return it == m_decals.end() ? nullptr : it->second.get();
}

const std::vector<CammoMaterialSet>* RunTimeTables::FindCammoMaterials(std::int32_t cammoId) const
{
    const auto it = m_cammo.find(cammoId);
    return it == m_cammo.end() ? nullptr : &it->second;
}
