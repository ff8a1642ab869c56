// Loads a world from an entity file whose world and terrain key values come
// from the input: line 1 is "_bounds", line 2 "blocksize", then groups of
// four lines ("coords", "width", "height", "unitscale") make up to four
// terrains. Every load must succeed with finite bounds, either the given
// ones or the defaults (with a line); a terrain that is not loaded (the
// input names no data file it could read) leaves a line of its own; nothing
// may leak or trip a sanitizer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_ifilesystemposix.h"
#include "world/qlr_entitydata.h"
#include "world/qlr_entitymanager.h"
#include "world/qlr_world.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"

using namespace qlr;

namespace {

const char kDefinitions[] = R"(<entities version="1">
  <entdef class="World"><key name="_bounds" type="string"/><key name="blocksize" type="vector"/></entdef>
  <entdef class="func_terrain">
    <key name="coords" type="vector"/><key name="width" type="int"/>
    <key name="height" type="int"/><key name="unitscale" type="float"/>
  </entdef>
</entities>
)";

struct Setup {
    StaticBuffer* pool = CreateStaticBuffer(1 << 22, 0);
    EntityManager* manager = new EntityManager();
    int badBounds = 0;
    int terrainLines = 0;

    Setup()
    {
        g_pStatic = pool;
        const std::string folder = fuzz_scratch::Make("qlr_fuzz_worldkeys");
        fs = fuzz_fs::Make(folder + "/profile", 16);
        fs->SetCurrent();
        const std::string path = folder + "/entities.xml";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            std::abort();
        std::fwrite(kDefinitions, 1, sizeof kDefinitions - 1, f);
        std::fclose(f);
        const bool loaded = manager->LoadEntityDefinitions(CStr(path.c_str()));
        std::filesystem::remove_all(folder);
        if (!loaded)
            std::abort();
        SetLogSeamSink(&Count, this);
    }
    IFileSystemPosix* fs = nullptr;
    static void Count(int level, const char* text, void* user)
    {
        auto* self = static_cast<Setup*>(user);
        if (level == 4 && std::strstr(text, "\"_bounds\" needs six finite values"))
            ++self->badBounds;
        if ((level == 0 || level == 4) && !std::strncmp(text, "Terrain", 7))
            ++self->terrainLines;
    }
};

// A key value as the entity file holds it: no quotes, braces, dollars or
// line breaks.
std::string Clean(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != '"' && c != '{' && c != '}' && c != '$' && c != '\r' && c != '\\' && c != '/' && c >= ' ')
            out += c;
    return out.substr(0, 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup* setup = new Setup();
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size && lines.size() <= 18; ++i) {
        if (data[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += static_cast<char>(data[i]);
    }
    lines.resize(18);
    std::string text = "$ent World\n{\n";
    if (!lines[0].empty())
        text += " _bounds \"" + Clean(lines[0]) + "\"\n";
    if (!lines[1].empty())
        text += " blocksize \"" + Clean(lines[1]) + "\"\n";
    text += "}\n";
    uint terrains = 0;
    static const char* const keys[4] = {"coords", "width", "height", "unitscale"};
    for (uint t = 0; t < 4; ++t) {
        const uint at = 2 + 4 * t;
        bool any = false;
        for (uint k = 0; k < 4; ++k)
            any |= !lines[at + k].empty();
        if (!any)
            continue;
        text += "$ent func_terrain t" + std::to_string(t) + "\n{\n";
        for (uint k = 0; k < 4; ++k)
            if (!lines[at + k].empty())
                text += std::string(" ") + keys[k] + " \"" + Clean(lines[at + k]) + "\"\n";
        text += "}\n";
        ++terrains;
    }

    auto* copy = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(text.size()) + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = 0;
    auto* entities = static_cast<RTEntityData*>(setup->manager->CreateEntityData(CStr("fuzz.ent"), 0));
    if (!entities->Parse(copy, static_cast<uint>(text.size()), nullptr)) {
        entities->Release();
        return 0;
    }
    setup->badBounds = setup->terrainLines = 0;
    auto* world = new World();
    if (!world->Load(CStr("fuzz"), entities, false))
        std::abort();
    const AAB& b = world->GetBoundBox();
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(b.min[k]) || !std::isfinite(b.max[k]) || b.min[k] > b.max[k])
            std::abort();
    if (setup->badBounds > 1)
        std::abort();
    if (world->GetTerrainsCount() > terrains || (world->GetTerrainsCount() < terrains && !setup->terrainLines))
        std::abort();
    if (world->GetModel().GetNumLeafs() > BSPModel::MAX_LEAVES || world->IsLocked() || world->IsRenderDisabled())
        std::abort();
    world->Cleanup();
    world->Release();
    entities->Release();
    BaseWorld::MakeCurrent(nullptr);
    return 0;
}
