// The game's process-wide template caches, filled from the static data
// store at start-up (right after the game constants are read) and emptied
// at teardown: the vehicle track materials (the shell's TrackMaterialTable,
// one slot per surface kind), the entity style records by EntityStyle id,
// and the entity template data by Entity id, made on first request.
// `TemplateCaches` is the framework's face of them. Main thread only.
#pragma once

#include <cstddef>
#include <map>
#include <memory>

#include "ZeveDed/Entities/Records/EntityStyleRecord.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Shell/TemplateCacheLifecycle.h"

namespace game {

// The data set of an Entity template is its descriptor, kept by the
// descriptor cache.
using EntityTemplateData = EntityTemplateDescriptor;
using EntityStyleRecordMap = std::map<int, std::unique_ptr<EntityStyleRecord>>;

// Unloads the track materials, stores the material of every VehicleTrack
// row (named by its decal's material source) in the slot of its Material
// id, a later row replacing an earlier one of that slot, loads them, and
// makes one style record per EntityStyle row (the records of an earlier
// fill go first). Without a store only the track materials are unloaded
// and loaded again.
void PreloadTemplateCaches();
// Releases the entity template data from the last to the first, drops the
// style records, and unloads and empties the track materials.
void ReleaseTemplateCaches();

const EntityStyleRecordMap& GetEntityStyleRecords();
// Null for an id no EntityStyle row had at the fill.
const EntityStyleRecord* FindEntityStyleRecord(int id);
// The data set of the Entity template, made and kept on the first request;
// null for a negative id or while no store is loaded.
EntityTemplateData* GetEntityTemplateData(int id);

class TemplateCaches : public TemplateCacheLifecycle {
public:
    // Both log the caches' sizes.
    void Preload() override;
    void Release() override;
};

} // namespace game
