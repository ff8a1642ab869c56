// Shared set-up of the material source and material file tests: a string
// pool, a script context with a few globals and a class with members, a
// material system with a class that declares a variable of every type, and
// the log lines.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialfile.h"
#include "materials/qlr_materialsource.h"
#include "materials/qlr_materialsystem.h"
#include "pool_log_fixture.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptvariable.h"

namespace matsrc {

using namespace qlr;

// Special texture names the "env" variable accepts.
inline const ParmEnum s_RenderView{"$renderview", nullptr, {}};
inline const ParmEnum s_Current{"$current", nullptr, {}};
inline const ParmEnum* const s_Specials[] = {&s_RenderView, &s_Current, nullptr};
inline const ParmEnum s_Low = [] {
    ParmEnum e{"low", nullptr, {}};
    e.value.f = 0.25f;
    return e;
}();
inline const ParmEnum* const s_Levels[] = {&s_Low, nullptr};

// A class with one variable of every type the files know.
class RecordingClass : public MaterialClass {
public:
    RecordingClass(MaterialSystem* system, const char* name) : MaterialClass(system), m_pName(name)
    {
        AddVarDef(MaterialVarDef(DVT_FLOAT, "scale", "0.5", nullptr, nullptr, nullptr, s_Levels));
        AddVarDef(MaterialVarDef(DVT_COLOR, "tint", "1 0 0 1", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "diffuse", nullptr, nullptr, nullptr, nullptr, nullptr, 0, 12));
        AddVarDef(MaterialVarDef(DVT_INT, "count", "7", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_BOOL, "flag", "true", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_VECTOR, "offset", "1 2 3 4", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_MATRIX, "xform", nullptr, nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_STRING, "label", "hello", nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_UNNAMED_12, "ptr", nullptr, nullptr, nullptr, nullptr));
        AddVarDef(MaterialVarDef(DVT_TEXTURE, "env", nullptr, nullptr, nullptr, nullptr, s_Specials, 0,
                                 MaterialVarDef::NOT_STREAMED));
        AddVarDef(MaterialVarDef(DVT_FLAGS, "bits", nullptr, nullptr, nullptr, nullptr));
    }
    const char* GetName() const override { return m_pName; }
    bool OnMaterialSet(Material*) override { return accept; }
    void OnMaterialFinalize(Material*) override { ++finalizes; }

    const char* m_pName;
    bool accept = true;
    int finalizes = 0;
};

enum Slot : uint { V_SCALE, V_TINT, V_DIFFUSE, V_COUNT, V_FLAG, V_OFFSET, V_XFORM, V_LABEL, V_PTR, V_ENV, V_BITS };

class MatSrcTest : public ::testing::Test, protected PoolAndLog {
protected:
    void SetUp() override
    {
        Install(1 << 18);
        script = new ScriptContext(pool);
        gScale = script->AddVariable("gScale", script->GetFloatType(), 1, 0);
        gCount = script->AddVariable("gCount", script->GetIntType(), 1, 0);
        gVec = script->AddVariable("gVec", script->GetVectorType(), 1, 0);
        metal = script->AddVariable("MATERIAL_METAL", script->GetIntType(), 1, 0);
        metal->value.SetInt(3);
        ship = static_cast<Class*>(script->AddType("Ship", VT_CLASS, 0));
        speed = script->CreateClassVariable("speed", "float", 1);
        ship->AddVariable(speed);
        system = new IMaterialSystem(nullptr, false, script);
        cls = new RecordingClass(system, "Rec");
        other = new RecordingClass(system, "Other");
        EXPECT_TRUE(system->RegisterMaterialClass(cls));
        EXPECT_TRUE(system->RegisterMaterialClass(other));
    }
    void TearDown() override
    {
        delete system;
        delete script;
        Remove();
    }
    bool Logged(const std::string& part) const
    {
        if (part.empty())
            return true;
        for (const std::string& line : log)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    int CountLogged(const std::string& part) const
    {
        int n = 0;
        for (const std::string& line : log)
            if (line.find(part) != std::string::npos)
                ++n;
        return n;
    }

    ScriptContext* script = nullptr;
    Variable* gScale = nullptr;
    Variable* gCount = nullptr;
    Variable* gVec = nullptr;
    Variable* metal = nullptr;
    Class* ship = nullptr;
    Variable* speed = nullptr;
    MaterialSystem* system = nullptr;
    RecordingClass* cls = nullptr;
    RecordingClass* other = nullptr;
};

} // namespace matsrc
