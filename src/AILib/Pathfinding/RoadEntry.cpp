#include "AILib/Pathfinding/RoadEntry.h"

#include "AILib/Pathfinding/NavGraphReader.h"
#include "files/qlr_iff.h"

void RoadEntry::Write(qlr::IFFOutput& output) const
{
    output.WriteUInt32(key);
    output.WriteUInt32(static_cast<unsigned>(nodes.size()));
    for (int node : nodes)
        output.WriteInt32(node);
    bits.Write(output);
    output.WriteInt16(hasLayers);
    if (hasLayers != 1)
        return;
    for (const LayerBits& layer : layers) {
        output.WriteInt16(layer.present);
        if (layer.present == 1)
            layer.bits.Write(output);
    }
}

bool RoadEntry::Read(NavGraphReader& input, unsigned layerCount)
{
    unsigned count = 0;
    if (!input.ReadUInt32(key, "road key") || !input.ReadUInt32(count, "road node count"))
        return false;
    if (!input.Has(4ll * count))
        return input.Fail("road node count", "more road nodes than the hunk holds");
    nodes.assign(count, -1);
    if (count > 0 && !input.ReadInt32s(nodes.data(), static_cast<int>(count), "road node"))
        return false;
    if (!bits.Read(input, "road bits") || !input.ReadInt16(hasLayers, "road layer flag"))
        return false;
    layers.clear();
    if (hasLayers != 1)
        return true;
    // Each layer takes at least its present flag.
    if (!input.Has(2ll * layerCount))
        return input.Fail("road layer flag", "more layers than the hunk holds");
    layers.resize(layerCount);
    for (LayerBits& layer : layers) {
        if (!input.ReadInt16(layer.present, "road layer present"))
            return false;
        if (layer.present == 1 && !layer.bits.Read(input, "road layer bits"))
            return false;
    }
    return true;
}
