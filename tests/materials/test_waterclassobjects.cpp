// The class objects of the four water classes as objects: their names and
// exact type answers, and the references their copies take, keep when
// assigned to themselves and give back when destroyed.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "class_fixture.h"
#include "materials/qlr_matwaterpool.h"
#include "materials/qlr_oceanmatdecal.h"
#include "materials/qlr_oceanmatunderwater.h"

using namespace class_fixture;

namespace {

class WaterClassObjects : public OceanTest {
protected:
    void SetUp() override
    {
        OceanTest::SetUp();
        for (const char* row : {"OceanMatUnderwater", "OceanMatDecal", "MatWaterPool"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        TiXmlElement settings("settings");
        for (const char* name : {"OceanMat", "OceanMatUnderwater", "OceanMatDecal", "WaterPool"})
            Class(name)->OnChangeSettings(&settings);
    }
};

// The reference counts of `held` rise by one for every copy alive; a
// self-assignment changes nothing and assigning a copy over another gives
// back exactly what the overwritten one held.
template <class T> void ExpectCountedCopies(const T& original, const std::vector<RefCountObject*>& held)
{
    std::vector<int> before;
    for (RefCountObject* h : held)
        before.push_back(h->RefCount());
    auto expectAdded = [&](int added, const char* step) {
        for (size_t i = 0; i < held.size(); ++i)
            EXPECT_EQ(held[i]->RefCount(), before[i] + added) << step << ", member " << i;
    };
    {
        T copy(original);
        expectAdded(1, "copied");
        T& same = copy;
        copy = same;
        expectAdded(1, "assigned to itself");
        T other(original);
        other = copy;
        expectAdded(2, "assigned over a copy");
    }
    expectAdded(0, "copies gone");
}

TEST_F(WaterClassObjects, NamesAreExactAndNullSafe)
{
    const struct {
        const char* cls;
        const char* name;
    } rows[] = {{"OceanMat", "OceanMat"},
                {"OceanMatDecal", "OceanMatDecal"},
                {"OceanMatUnderwater", "OceanMatUnderwater"},
                {"WaterPool", "WaterPool"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.cls);
        MaterialClass* cls = Class(r.cls);
        ASSERT_NE(cls, nullptr);
        EXPECT_STREQ(cls->GetName(), r.name);
        EXPECT_TRUE(cls->HasType(CStr(cls->GetName())));
        EXPECT_TRUE(cls->HasType(CStr(std::string(r.name).c_str())));
        std::string lower(r.name);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_FALSE(cls->HasType(CStr(lower.c_str())));
        EXPECT_FALSE(cls->HasType(CStr(nullptr)));
        EXPECT_FALSE(cls->HasType(CStr("")));
        EXPECT_FALSE(cls->IsAbstract());
    }
    EXPECT_FALSE(Class("WaterPool")->HasType(CStr("MatWaterPool")));
    EXPECT_FALSE(Class("OceanMat")->HasType(CStr("OceanMatDecal")));
    EXPECT_FALSE(Class("OceanMatDecal")->HasType(CStr("OceanMat")));
}

TEST_F(WaterClassObjects, CopiesHoldTheirOwnReferences)
{
    {
        SCOPED_TRACE("OceanMat");
        ASSERT_TRUE(ocean->GetVertexSuperShader() && ocean->GetPixelSuperShader() && ocean->GetDepthDebugShader() &&
                    ocean->GetOceanCubeTexture());
        ExpectCountedCopies(*ocean, {ocean->GetVertexSuperShader(), ocean->GetPixelSuperShader(),
                                     ocean->GetDepthDebugShader(), ocean->GetOceanCubeTexture()});
        OceanMat copy(*ocean);
        EXPECT_EQ(copy.GetRenderSettingLevel(), ocean->GetRenderSettingLevel());
        EXPECT_EQ(copy.GetDeclaration(), ocean->GetDeclaration());
    }
    {
        SCOPED_TRACE("OceanMatDecal");
        auto* decal = dynamic_cast<OceanMatDecal*>(Class("OceanMatDecal"));
        ASSERT_NE(decal, nullptr);
        ASSERT_TRUE(decal->GetVertexShader(0) && decal->GetVertexShader(1) && decal->GetPixelShaders() &&
                    decal->GetCubeTexture());
        ExpectCountedCopies(*decal, {decal->GetVertexShader(0), decal->GetVertexShader(1), decal->GetPixelShaders(),
                                     decal->GetCubeTexture()});
    }
    {
        SCOPED_TRACE("OceanMatUnderwater");
        auto* uw = dynamic_cast<OceanMatUnderwater*>(Class("OceanMatUnderwater"));
        ASSERT_NE(uw, nullptr);
        ASSERT_TRUE(uw->GetFullViewShader() && uw->GetClampingShader() && uw->GetVertexShader());
        ExpectCountedCopies(*uw, {uw->GetFullViewShader(), uw->GetClampingShader(), uw->GetVertexShader()});
        OceanMatUnderwater copy(*uw);
        EXPECT_TRUE(copy.OnChangeSettings(nullptr));
    }
    {
        SCOPED_TRACE("WaterPool");
        auto* pool = dynamic_cast<MatWaterPool*>(Class("WaterPool"));
        ASSERT_NE(pool, nullptr);
        std::vector<RefCountObject*> shaders;
        for (uint i = 0; i < MatWaterPool::NUM_SHADERS; ++i) {
            ASSERT_NE(pool->GetShader(i), nullptr) << i;
            shaders.push_back(pool->GetShader(i));
        }
        ExpectCountedCopies(*pool, shaders);
        MatWaterPool copy(*pool);
        EXPECT_EQ(copy.GetLevel(), pool->GetLevel());
        EXPECT_EQ(copy.GetDeclaration(0), pool->GetDeclaration(0));
    }
}

} // namespace
