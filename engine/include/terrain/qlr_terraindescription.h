// What a terrain is made from before its data file is read: its size,
// scales, position, name and layer materials. It normally comes from the
// keys of the terrain's entity; an older XML file beside the terrain
// ("Info" with its attributes, "Layers" with "Layer1", "Layer2", ...) is
// still read when the keys do not describe a valid terrain.
#pragma once

#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "math/qlr_vector.h"

namespace qlr {

class TerrainKeys;
class TiXmlDocument;

class QLR_API TerrainDescription {
public:
    QLR_MEMORY_OPERATORS
    // The most layer materials a terrain holds.
    static constexpr uint MAX_LAYERS = 16;
    // The older file's z is given from the raw zero.
    static constexpr float OLD_Z_OFFSET = 32768.0f;
    // Names are kept in buffers of this size.
    static constexpr uint MAX_NAME = 256;

    // A name that stays within the terrain's folder and fits: relative, no
    // "..", no drive, shorter than MAX_NAME.
    static bool IsSafeName(const char* text);

    // Valid: at least 32 x 32 quads, a positive unit scale and blocks per
    // tile.
    bool IsValid() const { return width >= 32 && height >= 32 && unitScale > 0.0f && blocksPerTile > 0; }

    // Reads the entity keys ("width", "height", "blockspertile",
    // "unitscale", "heightscale", "coords", "name", "layer1" ...), each
    // with the current value as default; tells whether coordinates and a
    // non-empty name were given. A name that is not safe is refused with a
    // line (and counts as not given).
    void ReadKeys(const TerrainKeys& keys, bool* coordsGiven = nullptr, bool* nameGiven = nullptr);
    // Reads the older XML description (blockSize: vertices on a block's
    // side); false when the document has no root element with an "Info"
    // element.
    bool ReadOldDescription(const TiXmlDocument& document, uint blockSize);
    // The same from the named file; false when it does not load.
    bool ReadOldDescription(const char* fileName, uint blockSize);

    String name;
    int width = 0;
    int height = 0;
    int blocksPerTile = 0;
    float unitScale = 0.0f;
    float heightScale = 1.0f;
    Vector3 coords = Vector3(0.0f, 0.0f, 0.0f);
    // The detail distances' bases, copied by the material set.
    float materialParams[2] = {17920.0f, 12800.0f};
    Array<String> layers;

private:
    // False when the layer list is full (the limit's line is logged).
    bool AddLayer(const char* material);
};

} // namespace qlr
