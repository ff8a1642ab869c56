// Reads arbitrary bytes as material files: the input is split at the lines
// "@@" into materials/materials.h and two files it may include
// (materials/a.h, materials/b.h) on a scratch mount. The files are loaded
// into a material system with classes that declare a variable of every type
// and a few script globals, saved back, and the saved files loaded again
// into a fresh system.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_ifilesystem.h"
#include "files/qlr_tparser.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialfile.h"
#include "materials/qlr_materialsystem.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvariable.h"

#include "../tests/materials/pool_log_fixture.h"
#include "fuzz_filesystem.h"
#include "fuzz_scratch.h"

using namespace qlr;

namespace {

const ParmEnum kRenderView{"$renderview", nullptr, {}};
const ParmEnum* const kSpecials[] = {&kRenderView, nullptr};

class RecordingClass : public MaterialClass {
public:
    RecordingClass(MaterialSystem* system, const char* name) : MaterialClass(system), m_pName(name)
    {
        AddVarDef(MaterialVarDef(DVT_FLOAT, "scale", "0.5", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_COLOR, "tint", "1 0 0 1", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffuse", nullptr, nullptr, nullptr, nullptr, kSpecials, 0, 12));
        AddVarDef(MaterialVarDef(DVT_INT, "count", "7", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_BOOL, "flag", "true", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_VECTOR, "offset", "1 2 3 4", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_MATRIX, "xform", nullptr, nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_STRING, "label", "hello", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_UNNAMED_12, "ptr", nullptr, nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_FLAGS, "bits", nullptr, nullptr, nullptr, nullptr));
    }
    const char* GetName() const override { return m_pName; }

private:
    const char* m_pName;
};

struct Setup {
    std::string folder;
    StaticBuffer* scriptPool = CreateStaticBuffer(1 << 16, 0);
    ScriptContext* script = nullptr;

    Setup()
    {
        folder = fuzz_scratch::Make("qlr_fuzz_matfile");
        Folder() = folder;
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        mkdir((folder + "/data").c_str(), 0700);
        mkdir((folder + "/data/materials").c_str(), 0700);
        FileSystem* fs = fuzz_fs::Make(folder + "/profile");
        if (!fs || !static_cast<IFileSystem*>(fs)->Add((folder + "/data").c_str(), 0, "data", 0))
            std::abort();
        fs->SetCurrent();
        g_pStatic = scriptPool;
        CParser::Init();
        script = new ScriptContext(scriptPool);
        script->AddVariable("gScale", script->GetFloatType(), 1, 0);
        script->AddVariable("gCount", script->GetIntType(), 1, 0);
        script->AddVariable("gVec", script->GetVectorType(), 1, 0);
        script->AddVariable("gArr", script->GetFloatType(), 4, 0);
        script->AddVariable("MATERIAL_METAL", script->GetIntType(), 1, 0)->value.SetInt(3);
        auto* ship = static_cast<Class*>(script->AddType("Ship", VT_CLASS, 0));
        if (ship)
            ship->AddVariable(script->CreateClassVariable("speed", "float", 1));
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
    }
    static std::string& Folder()
    {
        static std::string f;
        return f;
    }
    void Write(const char* file, const uint8_t* data, size_t size) const
    {
        FILE* f = std::fopen((folder + "/data/materials/" + file).c_str(), "wb");
        if (!f)
            std::abort();
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
};

// One load into a fresh system; optionally saved afterwards.
void LoadInto(Setup& setup, bool save)
{
    IMaterialSystem system(nullptr, false, setup.script);
    system.RegisterMaterialClass(new RecordingClass(&system, "Rec"));
    system.RegisterMaterialClass(new RecordingClass(&system, "Other"));
    MaterialSourceCollection collection(&system, setup.script);
    collection.LoadMaterialsFromScript("materials/materials.h", true);
    for (MaterialSource* s : collection.GetMaterials()) {
        Vector4 rows[4];
        if (s->GetMaterial())
            s->GetMaterial()->GetTCMatrix(rows);
    }
    if (save) {
        char errors[256];
        errors[0] = 0;
        collection.SaveMaterialsToScript(0, errors, sizeof errors);
        if (std::strlen(errors) >= sizeof errors)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    if (size > (1u << 15))
        return 0;
    // Split at "\n@@\n" into up to three files.
    const char* names[3] = {"materials.h", "a.h", "b.h"};
    size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        size_t end = size;
        if (part < 2) {
            for (size_t i = start; i + 4 <= size; ++i) {
                if (std::memcmp(data + i, "\n@@\n", 4) == 0) {
                    end = i;
                    break;
                }
            }
        }
        if (start > size)
            start = size;
        setup.Write(names[part], data + start, end - start);
        start = end + 4;
    }
    PoolAndLog input;
    input.Install(1 << 20, 0);
    LoadInto(setup, true);
    LoadInto(setup, false);
    input.Remove();
    return 0;
}
