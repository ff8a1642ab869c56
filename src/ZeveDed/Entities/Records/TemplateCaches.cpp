#include "ZeveDed/Entities/Records/TemplateCaches.h"

#include "ZeveDed/Impacts/SurfaceTable.h"
#include "ZeveDed/Shell/TrackMaterialTable.h"
#include "core/qlr_logseam.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateLists.h"
#include "datalib/TemplateBase.h"
#include "datalib/generated/TemplateRecords.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"

namespace game {

namespace {

EntityStyleRecordMap& StyleRecords()
{
    static EntityStyleRecordMap records;
    return records;
}

void FillTrackMaterials(const DataTemplateStore& store)
{
    const CVehicleTrackTemplateList* tracks = store.GetVehicleTrackList();
    qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
    if (!tracks || !materials)
        return;
    TrackMaterialTable& table = GetTrackMaterials();
    for (const CVehicleTrackTemplate* track : tracks->GetRecords()) {
        if (!track || IsDummyRecord(*track))
            continue;
        const CMaterialSourceTemplate* source = track->DecalRef;
        const char* name = source && !IsDummyRecord(*source) ? source->Material.c_str() : "";
        // The slot is the surface kind of the row's Material id; an id no
        // kind names is kind 0.
        table.Set(std::size_t(SurfaceTable::KindOfMaterial(track->Material)),
                  *name ? materials->FindMaterial(qlr::CStr(name)) : nullptr);
    }
}

void FillStyleRecords(const DataTemplateStore& store)
{
    const CEntityStyleTemplateList* styles = store.GetEntityStyleList();
    if (!styles)
        return;
    for (const CEntityStyleTemplate* row : styles->GetRecords()) {
        const EntityStyleInfo* info = row ? EntityTemplateDescriptor::StyleOf(row) : nullptr;
        if (info)
            StyleRecords().emplace(info->id, std::make_unique<EntityStyleRecord>(*info));
    }
}

} // namespace

void PreloadTemplateCaches()
{
    TrackMaterialTable& tracks = GetTrackMaterials();
    tracks.UnloadAll();
    StyleRecords().clear();
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    if (store)
        FillTrackMaterials(*store);
    tracks.LoadAll();
    if (store)
        FillStyleRecords(*store);
}

void ReleaseTemplateCaches()
{
    EntityTemplateDescriptor::ForgetAll();
    StyleRecords().clear();
    TrackMaterialTable& tracks = GetTrackMaterials();
    tracks.UnloadAll();
    tracks.Reset();
}

const EntityStyleRecordMap& GetEntityStyleRecords()
{
    return StyleRecords();
}

const EntityStyleRecord* FindEntityStyleRecord(int id)
{
    const auto it = StyleRecords().find(id);
    return it == StyleRecords().end() ? nullptr : it->second.get();
}

EntityTemplateData* GetEntityTemplateData(int id)
{
    return GetTemplateDescriptor(id);
}

void TemplateCaches::Preload()
{
    PreloadTemplateCaches();
    qlr::LogSeamF(0, "Template caches: %zu track materials, %zu entity style records, %zu entity template data",
                  GetTrackMaterials().CountFilled(), StyleRecords().size(), EntityTemplateDescriptor::CountKept());
}

void TemplateCaches::Release()
{
    const std::size_t data = EntityTemplateDescriptor::CountKept();
    const std::size_t styles = StyleRecords().size();
    const std::size_t tracks = GetTrackMaterials().CountFilled();
    ReleaseTemplateCaches();
    qlr::LogSeamF(
        0, "Template caches released: %zu entity template data, %zu entity style records, %zu track materials", data,
        styles, tracks);
}

} // namespace game
