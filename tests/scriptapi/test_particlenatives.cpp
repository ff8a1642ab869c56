// The particle natives through scripts on an entity that shows a particle
// effect: emitter parameters set and read on the instance and read as the
// effect was loaded, values that must come as vectors and outputs that
// must be int, float or vector words, the emitter names (the count without
// an array, nothing stored into an array too short), the remembered
// position and the particle count; and nothing done for an entity without
// an effect instance.
#include <string>
#include <vector>

#include "common/qlr_stream.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_particleeffect.h"
#include "particles/qlr_particleeffectinstance.h"
#include "particles/qlr_pemitor.h"
#include "scriptapi_fixture.h"
#include "world/qlr_entity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

// An effect of more named emitters than a file can hold, for the natives'
// own bound on the names they store, and its instance, which holds nothing.
class ManyNamesInstance : public ParticleEffectInstanceBase {
public:
    using ParticleEffectInstanceBase::ParticleEffectInstanceBase;
    bool SetParm(uint, uint, const IVariable*) override { return false; }
    bool GetParm(uint, uint, IVariable*) override { return false; }
    uint GetTotalActiveParticles() const override { return 0; }
    void ResetPosition(Entity*) override {}
};

class ManyNamesEffect : public ParticleEffectBase {
public:
    explicit ManyNamesEffect(uint count)
    {
        for (uint i = 0; i < count; ++i)
            m_Names.push_back("e" + std::to_string(i));
    }
    uint GetNumEmitors() const override { return uint(m_Names.size()); }
    const char* EmitorName(uint i) const override { return i < m_Names.size() ? m_Names[i].c_str() : nullptr; }
    uint GetEmitorNames(const char** names, uint capacity) override
    {
        for (uint i = 0; names && i < capacity && i < m_Names.size(); ++i)
            names[i] = m_Names[i].c_str();
        return GetNumEmitors();
    }
    bool GetParm(uint, uint, IVariable*) override { return false; }
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override
    {
        return new ManyNamesInstance(this, owner);
    }

private:
    std::vector<std::string> m_Names;
};

class ParticleNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        // A material of no class serves every particle usage.
        materials = new IMaterialSystem(nullptr);
        materials->SetCurrent();
        material = materials->GetMaterial(CStr("fx/spark"));
        const std::string text = "$EmitorDef \"smoke\"\nShader \"fx/spark\"\nMaxNum \"16\"\n"
                                 "$EmitorDef \"sparks\"\nShader \"fx/spark\"\nMaxNum \"16\"\nBirthRate \"5\"\n"
                                 "ConeAngle \"0 60 0\"\n"
                                 "$EmitorDef \"embers\"\nShader \"fx/spark\"\nMaxNum \"16\"\n";
        effect = new ParticleEffect();
        effect->SetName("particles/natives.ptc");
        CBufferInputStream stream(text.data(), int(text.size()));
        ASSERT_TRUE(effect->Load(&stream));
    }
    void TearDown() override
    {
        for (Entity* entity : {e, bare})
            if (entity)
                entity->SetObject(nullptr, nullptr);
        effect->Release();
        material->Release();
        delete materials;
        ScriptAPITest::TearDown();
    }
    // Loads the natives with the value parameters of the kind given, the
    // globals and the functions, and makes "e" (showing the effect) and
    // "bare" (showing nothing).
    bool LoadWith(const std::string& value, const std::string& functions)
    {
        const std::string decls =
            "class _entity\n{\n}\n"
            "class Crate extends _entity\n{\n}\n"
            "proto void SetParticleParm(_entity e, int emitter, int parm, " + value + " v);\n"
            "proto void GetParticleParm(_entity e, int emitter, int parm, out " + value + " v);\n"
            "proto void GetParticleParmOriginal(_entity e, int emitter, int parm, out " + value + " v);\n"
            "proto int GetParticleEmitors(_entity e, void names);\n"
            "proto native void ResetParticlePosition(_entity e);\n"
            "proto native int GetParticleCount(_entity e);\n"
            "_entity e; _entity bare; int n; int m; int k;\n"
            "string names3[3]; string names2[2]; string names64[64];\n";
        errors.reports.clear();
        if (!Load(decls + functions))
            return false;
        e = static_cast<Entity*>(context->New("Crate", true, nullptr));
        bare = static_cast<Entity*>(context->New("Crate", true, nullptr));
        if (!e || !bare || !e->SetObject(effect, ""))
            return false;
        instance = dynamic_cast<ParticleEffectInstance*>(e->GetInstance());
        Global("e")->value.SetPtr(static_cast<Instance*>(e));
        Global("bare")->value.SetPtr(static_cast<Instance*>(bare));
        return instance != nullptr;
    }
    bool Call(const char* function)
    {
        errors.reports.clear();
        return Run(function);
    }
    std::string Names(const char* array, uint count)
    {
        std::string text;
        const auto* elements = static_cast<const IVariable*>(Global(array)->value.p);
        for (uint i = 0; i < count; ++i)
            text += std::string(elements[i].GetString() ? elements[i].GetString() : "<null>") + ";";
        return text;
    }

    IMaterialSystem* materials = nullptr;
    Material* material = nullptr;
    ParticleEffect* effect = nullptr;
    Entity* e = nullptr;
    Entity* bare = nullptr;
    ParticleEffectInstance* instance = nullptr;
};

TEST_F(ParticleNativesTest, ScalarParametersOfTheInstanceAndOfTheEffect)
{
    ASSERT_TRUE(LoadWith("float", "float f; float g; float h; const float c = 9;\n"
                                  "void main()\n{\n"
                                  " SetParticleParm(e, 1, EP_BIRTH_RATE, 2.5);\n"
                                  " GetParticleParm(e, 1, EP_BIRTH_RATE, f);\n"
                                  " GetParticleParmOriginal(e, 1, EP_BIRTH_RATE, g);\n"
                                  " SetParticleParm(e, -1, EP_SIZE, 4);\n"
                                  " GetParticleParm(e, 2, EP_SIZE, h);\n"
                                  "}\n"
                                  "void VectorAsFloat()\n{\n SetParticleParm(e, 1, EP_CONEANGLE, 3);\n}\n"
                                  "void VectorIntoFloat()\n{\n GetParticleParm(e, 1, EP_CONEANGLE, f);\n"
                                  " GetParticleParmOriginal(e, 1, EP_CONEANGLE, f);\n}\n"
                                  "void IntoConst()\n{\n GetParticleParm(e, 1, EP_BIRTH_RATE, c);\n}\n"
                                  "void Bare()\n{\n SetParticleParm(bare, 1, EP_BIRTH_RATE, 1);\n"
                                  " GetParticleParm(bare, 1, EP_BIRTH_RATE, f);\n}\n"
                                  "void Null()\n{\n SetParticleParm(NULL, 1, EP_BIRTH_RATE, 1);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_FLOAT_EQ(FloatOf("f"), 2.5f);
    EXPECT_FLOAT_EQ(FloatOf("g"), 5.0f); // as loaded
    EXPECT_FLOAT_EQ(FloatOf("h"), 4.0f); // -1 is every emitter
    EXPECT_FLOAT_EQ(effect->GetBirthRate(1), 5.0f);
    EXPECT_FLOAT_EQ(instance->GetBirthRate(1), 2.5f);
    for (uint i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(instance->GetSize(i), 4.0f) << i;

    // A vector parameter takes no float word, gives nothing into one, and
    // nothing is written into a constant; without an effect instance
    // nothing happens.
    const Vector3 cone = instance->GetConeAngle(1);
    Global("f")->value.f = -1.0f;
    for (const char* function : {"VectorAsFloat", "VectorIntoFloat", "IntoConst", "Bare"}) {
        ASSERT_TRUE(Call(function)) << function;
        EXPECT_TRUE(errors.reports.empty()) << function << ": " << errors.First();
    }
    EXPECT_EQ(instance->GetConeAngle(1), cone);
    EXPECT_FLOAT_EQ(instance->GetBirthRate(1), 2.5f);
    EXPECT_FLOAT_EQ(FloatOf("f"), -1.0f);
    EXPECT_FLOAT_EQ(FloatOf("c"), 9.0f);
    ASSERT_TRUE(Call("Null"));
    EXPECT_EQ(errors.First(), ScriptContext::RTE_NullPointerError);
}

TEST_F(ParticleNativesTest, VectorParametersAndOutputsThatHoldNoValue)
{
    ASSERT_TRUE(LoadWith("vector", "vector cone = \"10 20 30\"; vector got; vector loaded; vector keep = \"1 2 3\";\n"
                                   "void main()\n{\n"
                                   " SetParticleParm(e, 0, EP_CONEANGLE, cone);\n"
                                   " GetParticleParm(e, 0, EP_CONEANGLE, got);\n"
                                   " GetParticleParmOriginal(e, 1, EP_CONEANGLE, loaded);\n"
                                   "}\n"
                                   "void ScalarIntoVector()\n{\n GetParticleParm(e, 1, EP_BIRTH_RATE, keep);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    const std::vector<float> got = FloatsOf("got", 3), loaded = FloatsOf("loaded", 3);
    for (uint a = 0; a < 3; ++a) {
        EXPECT_NEAR(got[a], 10.0f * float(a + 1), 1e-4f);
        EXPECT_NEAR(loaded[a], a == 1 ? 30.0f : 0.0f, 1e-4f);
    }

    // A one-word value would overwrite the vector's storage address.
    auto* storage = static_cast<float*>(Global("keep")->value.p);
    ASSERT_NE(storage, nullptr);
    ASSERT_TRUE(Call("ScalarIntoVector"));
    EXPECT_EQ(FloatsOf("keep", 3), (std::vector<float>{1, 2, 3}));
    // The word still reaches that storage: an element written there is read
    // through it.
    storage[2] = 9.0f;
    EXPECT_EQ(FloatsOf("keep", 3), (std::vector<float>{1, 2, 9}));
    storage[2] = 3.0f;
}

TEST_F(ParticleNativesTest, NoValueIsWrittenIntoAStringWord)
{
    ASSERT_TRUE(LoadWith("string", "string s = \"text\";\n"
                                   "void main()\n{\n GetParticleParm(e, 1, EP_BIRTH_RATE, s);\n"
                                   " GetParticleParmOriginal(e, 1, EP_BIRTH_RATE, s);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main"));
    EXPECT_EQ(TextOf("s"), "text");
}

TEST_F(ParticleNativesTest, EmitterNames)
{
    ASSERT_TRUE(LoadWith("float", "void main()\n{\n n = GetParticleEmitors(e, NULL);\n"
                                  " m = GetParticleEmitors(e, names3);\n k = GetParticleEmitors(e, names2);\n}\n"
                                  "void Bare()\n{\n n = GetParticleEmitors(bare, names3);\n}\n"
                                  "void Many()\n{\n n = GetParticleEmitors(e, NULL);\n"
                                  " m = GetParticleEmitors(e, names64);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    EXPECT_EQ(IntOf("n"), 3); // the count, nothing stored
    EXPECT_EQ(IntOf("m"), 3);
    EXPECT_EQ(Names("names3", 3), "smoke;sparks;embers;");
    EXPECT_EQ(IntOf("k"), 0); // two slots for three names: none stored
    EXPECT_EQ(Names("names2", 2), ";;");

    Global("n")->value.i = -1;
    ASSERT_TRUE(Call("Bare"));
    EXPECT_EQ(IntOf("n"), 0);

    // More than 64 emitters: the count, and 64 names at most.
    auto* many = new ManyNamesEffect(70);
    ASSERT_TRUE(e->SetObject(many, ""));
    ASSERT_TRUE(Call("Many"));
    EXPECT_EQ(IntOf("n"), 70);
    EXPECT_EQ(IntOf("m"), 64);
    EXPECT_EQ(Names("names64", 64).substr(0, 9), "e0;e1;e2;");
    EXPECT_EQ(static_cast<const IVariable*>(Global("names64")->value.p)[63].GetString(), std::string("e63"));
    e->SetObject(nullptr, nullptr);
    many->Release();
}

TEST_F(ParticleNativesTest, PositionAndCount)
{
    ASSERT_TRUE(LoadWith("float", "void main()\n{\n ResetParticlePosition(e);\n n = GetParticleCount(e);\n"
                                  " m = GetParticleCount(bare);\n ResetParticlePosition(bare);\n}\n"))
        << LogText();
    e->SetOrigin(Vector3(1.0f, 2.0f, 3.0f));
    instance->GetState(0)->active = 5;
    instance->GetState(2)->active = 7;
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    const float* position = instance->GetPreviousPosition();
    EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float>{1.0f, 2.0f, 3.0f, 0.0f}));
    instance->GetState(0)->active = instance->GetState(2)->active = 0;
    EXPECT_EQ(IntOf("n"), 12);
    EXPECT_EQ(IntOf("m"), 0);
}

} // namespace
