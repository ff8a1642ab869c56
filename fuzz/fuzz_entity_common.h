// What the entity-file fuzz programs share: an entity manager with a few
// definitions (and templates), a scratch folder for the input file, and a
// log counter. Each input is written to the file and read through the
// manager as a world file would be.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_ifilesystemposix.h"
#include "world/qlr_entitymanager.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"

namespace fuzz_entity {

inline const char kDefinitions[] = R"(<entities version="1">
  <entdef class="world"><key name="Global" type="string" gui="script"/></entdef>
  <entdef class="Door" priority="1">
    <key name="origin" type="vector"/><key name="angle" type="float"/>
    <key name="health" type="int"/><key name="label" type="string"/>
    <key name="Main" type="string" gui="script"/><key name="OnOpen" type="string" gui="script"/>
    <method name="OnOpen" params="int how"/><event name="OnClose"/><flags/>
  </entdef>
  <entdef class="Light" extends="Door"><key name="color" type="vector"/></entdef>
</entities>
)";

inline const char kTemplates[] = "$ent Door heavy {\n health \"7\"\n _layer 3\n}\n";

struct Setup {
    std::string folder;
    qlr::StaticBuffer* pool = qlr::CreateStaticBuffer(1 << 22, 0);
    qlr::IFileSystemPosix* fs = nullptr;
    qlr::EntityManager* manager = new qlr::EntityManager();
    int parseFailures = 0;
    int messages = 0;

    Setup()
    {
        qlr::g_pStatic = pool;
        folder = fuzz_scratch::Make("qlr_fuzz_ent");
        Folder() = folder;
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        fs = fuzz_fs::Make(folder + "/profile", 16);
        fs->SetCurrent();
        Write(kDefinitions, sizeof kDefinitions - 1, "entities.xml");
        if (!manager->LoadEntityDefinitions(qlr::CStr(Path("entities.xml").c_str())))
            std::abort();
        Write(kTemplates, sizeof kTemplates - 1, "templates.ent");
        qlr::EntityData* templates = manager->LoadEntityData(qlr::CStr(Path("templates.ent").c_str()), 0, nullptr);
        if (!templates || !manager->SetEntityTemplates(templates))
            std::abort();
        qlr::SetLogSeamSink(&Count, this);
    }
    static std::string& Folder()
    {
        static std::string folder;
        return folder;
    }
    std::string Path(const char* file) const { return folder + "/" + file; }
    void Write(const void* data, size_t size, const char* file) const
    {
        FILE* f = std::fopen(Path(file).c_str(), "wb");
        if (!f)
            std::abort();
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    static void Count(int, const char* text, void* user)
    {
        auto* self = static_cast<Setup*>(user);
        ++self->messages;
        if (!std::strncmp(text, "Cannot parse entity file", 24))
            ++self->parseFailures;
    }
};

// Reads the input in the given mode and checks what a read leaves: on
// failure no data and one message saying so; on success IDs in creation
// order, links that name sources of the data, and keys that read back.
inline void Run(Setup& setup, const uint8_t* data, size_t size, int mode)
{
    setup.Write(data, size, "input.ent");
    setup.parseFailures = 0;
    qlr::EntityData* entities = setup.manager->LoadEntityData(qlr::CStr(setup.Path("input.ent").c_str()), mode, nullptr);
    if (!entities) {
        if (setup.parseFailures != 1)
            std::abort();
        return;
    }
    if (setup.parseFailures)
        std::abort();
    for (qlr::uint i = 0; i < entities->GetNumEntities(); ++i) {
        const qlr::EntitySource* s = entities->GetEntity(i);
        if (s->GetID() != i + 1 || entities->FindEntityByID(s->GetID()) != s)
            std::abort();
        if (s->GetParentID() && !entities->FindEntityByID(s->GetParentID()))
            std::abort();
        for (qlr::uint k = 0; k < s->GetNumKeys(); ++k) {
            if (s->GetKeyType(k) == qlr::VT_STRING && !s->GetString(k).cstr())
                std::abort();
            (void)s->GetVector(k);
        }
    }
    if (mode == 1) {
        // What the writer gives reads back to as many entities.
        auto* rw = static_cast<qlr::RWEntityData*>(entities);
        qlr::MemoryBuffer buffer;
        qlr::CMemoryOutputStream stream(&buffer);
        rw->Write(stream);
        qlr::EntityData* again = setup.manager->CreateEntityData(qlr::CStr("again"), 1);
        const bool read = static_cast<qlr::RWEntityData*>(again)->Parse(
            reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize(), nullptr);
        if (!read || again->GetNumEntities() != entities->GetNumEntities())
            std::abort();
        again->Release();
    }
    entities->Release();
}

} // namespace fuzz_entity
