// Older terrain description files from the bytes: reading answers true or
// false and never holds more than the layer limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "terrain/qlr_terraindescription.h"

using namespace qlr;

namespace {

void Quiet(int, const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogSeamSink(Quiet, nullptr);
    if (size > (1u << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    TerrainDescription description;
    description.ReadOldDescription(document, 33);
    if (description.layers.Count() > TerrainDescription::MAX_LAYERS)
        std::abort();
    return 0;
}
