// The physics manager's materials: the materials file, combiners, base
// materials and the combining rule of contact points; and the manager's own
// answers (worlds, debug-shape cache, counters).
#include "physics_fixture.h"
#include "support/fs_fixture.h"

namespace qlr_test {
namespace {

class MaterialsTest : public PhysicsManagerTest {
protected:
    void SetUp() override
    {
        PhysicsManagerTest::SetUp();
        SetTypeConstants({{"MATERIAL_DEFAULT", 0}, {"MATERIAL_METAL", 3}, {"MATERIAL_SAND", 5}});
    }
    bool Has(int level, const std::string& text)
    {
        for (const std::string& line : Logged(level))
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(MaterialsTest, MaterialWithATypeBecomesTheBaseMaterialOfThatType)
{
    fsfix::Write(folder.File("data/physics/materials.xml"),
                 "<meq>\n"
                 "<rbmaterial name=\"material/metal\" type=\"metal\" friction=\"0.8\" />\n"
                 "<rbmaterial name=\"material/default\" type=\"default\" />\n"
                 "</meq>\n");
    ASSERT_TRUE(manager->LoadMaterials("physics/materials.xml")) << LogText();
    BulletPhysicsMaterial* metal = manager->FindMaterial("material/metal");
    ASSERT_NE(metal, nullptr);
    EXPECT_FLOAT_EQ(metal->m_fFriction, 0.8f);
    EXPECT_FLOAT_EQ(metal->GetRecord()->friction, 0.8f);
    EXPECT_FLOAT_EQ(metal->m_fRestitution, 0.0f);
    EXPECT_EQ(metal->GetTypeIndex(), 3u);
    EXPECT_EQ(metal->GetFlags() & 0xFFFFFFu, 0u);
    ASSERT_GT(MaterialNumber(metal), 0);
    EXPECT_EQ(MaterialNumber(manager->GetBaseMaterial(3)), MaterialNumber(metal));
    // The file's friction default is 1.5; a record's own default is 0.5.
    BulletPhysicsMaterial* def = manager->GetBaseMaterial(0);
    ASSERT_NE(def, nullptr);
    EXPECT_FLOAT_EQ(def->m_fFriction, 1.5f);
    EXPECT_FLOAT_EQ(BulletMaterialRecord().friction, 0.5f);
    EXPECT_EQ(manager->GetBaseMaterial(5), nullptr);
    // Names compare without case; the record knows its owner and number.
    EXPECT_EQ(MaterialNumber(manager->FindMaterial("MATERIAL/METAL")), MaterialNumber(metal));
    EXPECT_EQ(MaterialNumber(metal->GetRecord()->owner), MaterialNumber(metal));
    const BulletMaterialRecord* numbered = manager->GetRecord(metal->GetRecord()->number);
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(MaterialNumber(numbered->owner), MaterialNumber(metal));
    EXPECT_FLOAT_EQ(numbered->friction, 0.8f);
    EXPECT_FALSE(manager->LoadMaterials("physics/missing.xml"));
}

TEST_F(MaterialsTest, ElementsAndTheirAttributes)
{
    ASSERT_TRUE(Materials("<meq>\n"
                          "<rbmaterial name=\"notype\" friction=\"0.3\" />\n"
                          "<rbmaterial name=\"aniso\" type=\"sand\" lateralstiffness=\"0.5\" singlesided=\"1\" "
                          "operation=\"replace\" restitution=\"0.25\" />\n"
                          "<rbmaterial name=\"plain\" type=\"sand\" unknown=\"x\" operation=\"other\" />\n"
                          "<rbmaterial name=\"open\" type=\"sand\"\n"
                          "<rbmaterial name=\"badtype\" type=\"glass\" />\n"
                          "<other name=\"x\" type=\"sand\" />\n"
                          "</meq>\n"
                          "<rbmaterial name=\"after\" type=\"sand\" />\n"));
    // Without a type a material is not kept.
    EXPECT_EQ(manager->FindMaterial("notype"), nullptr);
    BulletPhysicsMaterial* aniso = manager->FindMaterial("aniso");
    ASSERT_NE(aniso, nullptr);
    const BulletMaterialRecord* r = aniso->GetRecord();
    EXPECT_TRUE(r->anisotropic);
    EXPECT_EQ((std::vector<float>{r->factors[0], r->factors[1], r->factors[2], r->factors[3]}),
              (std::vector<float>{1.0f, 0.5f, 1.0f, 0.0f}));
    EXPECT_TRUE(r->singleSided);
    EXPECT_TRUE(aniso->m_bSingleSided);
    EXPECT_EQ(r->combineMode, BulletMaterialRecord::COMBINE_REPLACE);
    EXPECT_FLOAT_EQ(r->restitution, 0.25f);
    BulletPhysicsMaterial* plain = manager->FindMaterial("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->GetRecord()->anisotropic);
    EXPECT_EQ(plain->GetRecord()->combineMode, BulletMaterialRecord::COMBINE_NORMAL);
    // Not closed on its line: dropped without a message.
    EXPECT_EQ(manager->FindMaterial("open"), nullptr);
    // A bad type is reported and the material stays with type 0.
    EXPECT_TRUE(Has(4, "Material 'badtype' has bad type reference 'glass'")) << LogText();
    ASSERT_NE(manager->FindMaterial("badtype"), nullptr);
    EXPECT_EQ(manager->FindMaterial("badtype")->GetTypeIndex(), 0u);
    EXPECT_EQ(manager->FindMaterial("x"), nullptr);
    // The closing tag of the root ends the reading.
    EXPECT_EQ(manager->FindMaterial("after"), nullptr);
}

TEST_F(MaterialsTest, StructuralErrorsStopTheReadingAndKeepWhatWasRead)
{
    const std::pair<const char*, bool> cases[] = {
        {"<meq>\n<rbmaterial name=\"a\" type=\"sand\" />\n<\n<rbmaterial name=\"b\" type=\"sand\" />\n", false},
        {"<meq>\n<rbmaterial name=\"a\" type=\"sand\" />\n<rbmaterial name=\"b\" type=\"sand\" /\n", false},
        {"<meq>\n<rbmaterial name=\"a\" type=\"sand\" />\n<rbmaterial name=\"b\" friction \"1\" type=\"sand\" />\n",
         true},
    };
    for (const auto& [text, ok] : cases) {
        BulletManager* fresh = new BulletManager();
        EXPECT_EQ(fresh->LoadMaterialsText("m.xml", text, static_cast<int>(std::strlen(text))), ok) << text;
        EXPECT_NE(fresh->FindMaterial("a"), nullptr) << text;
        // After a known name without "=" the rest of the element is read.
        EXPECT_EQ(fresh->FindMaterial("b") != nullptr, ok) << text;
        fresh->Release();
    }
}

TEST_F(MaterialsTest, OverlongValuesDropTheirElement)
{
    const std::string name(300, 'n');
    ASSERT_TRUE(Materials("<meq>\n<rbmaterial name=\"" + name + "\" type=\"sand\" />\n"
                          "<rbmaterial name=\"short\" type=\"" + std::string(256, 's') + "\" />\n"
                          "<rbmaterial name=\"kept\" type=\"sand\" />\n</meq>\n"));
    EXPECT_EQ(manager->FindMaterial(name.c_str()), nullptr);
    EXPECT_EQ(manager->FindMaterial("short"), nullptr);
    EXPECT_NE(manager->FindMaterial("kept"), nullptr);
    EXPECT_TRUE(Has(4, "longer than 255 characters")) << LogText();
}

TEST_F(MaterialsTest, Combiners)
{
    ASSERT_TRUE(Materials("<meq>\n"
                          "<rbmaterial name=\"rubber\" type=\"sand\" friction=\"0.9\" />\n"
                          "<rbmaterial name=\"ice\" type=\"sand\" friction=\"0.1\" longitudalstiffness=\"0.5\" />\n"
                          "<materialcombiner friction=\"2.0\" name=\"rubber\" other=\"ice\" lateralstiffness=\"0.25\" "
                          "operation=\"replace\" />\n"
                          "<materialcombiner name=\"rubber\" other=\"ice\" friction=\"7\" />\n"
                          "<materialcombiner name=\"nothing\" other=\"ice\" friction=\"7\" />\n"
                          "<materialcombiner name=\"rubber\" other=\"nowhere\" />\n"
                          "<materialcombiner name=\"rubber\" other=\"ice\" type=\"glass\" />\n"
                          "</meq>\n"));
    BulletPhysicsMaterial* rubber = manager->FindMaterial("rubber");
    BulletPhysicsMaterial* ice = manager->FindMaterial("ice");
    ASSERT_TRUE(rubber && ice);
    // One pair each way; the second combiner for the pair adds none.
    ASSERT_EQ(rubber->GetRecord()->pairs.Count(), 1u);
    ASSERT_EQ(ice->GetRecord()->pairs.Count(), 1u);
    BulletMaterialRecord* combined = rubber->GetRecord()->FindPair(ice->GetRecord());
    ASSERT_NE(combined, nullptr);
    ASSERT_GT(MaterialNumber(combined), 0);
    EXPECT_EQ(MaterialNumber(ice->GetRecord()->FindPair(rubber->GetRecord())), MaterialNumber(combined));
    // "name" copied rubber's values over the friction written before it.
    EXPECT_FLOAT_EQ(combined->friction, 0.9f);
    EXPECT_EQ(combined->combineMode, BulletMaterialRecord::COMBINE_REPLACE);
    EXPECT_EQ((std::vector<float>{combined->factors[0], combined->factors[1]}), (std::vector<float>{1.0f, 0.25f}));
    EXPECT_TRUE(combined->anisotropic);
    EXPECT_EQ(rubber->GetRecord()->FindPair(rubber->GetRecord()), nullptr);
    EXPECT_TRUE(Has(4, "Material 'nothing' for combiner do not exist")) << LogText();
    EXPECT_TRUE(Has(4, "Other material 'nowhere' for combiner do not exist")) << LogText();
    // The combiner has no name: its type message names it empty.
    EXPECT_TRUE(Has(4, "Material '' has bad type reference 'glass'")) << LogText();
}

TEST_F(MaterialsTest, LoadingTwiceKeepsFirstNamesAndFilledBaseEntries)
{
    ASSERT_TRUE(Materials("<meq>\n<rbmaterial name=\"material/metal\" type=\"metal\" friction=\"0.8\" />\n</meq>\n"));
    BulletPhysicsMaterial* first = manager->FindMaterial("material/metal");
    ASSERT_TRUE(Materials("<meq>\n<rbmaterial name=\"material/metal\" type=\"metal\" friction=\"0.2\" />\n"
                          "<rbmaterial name=\"material/sand\" type=\"sand\" />\n</meq>\n"));
    ASSERT_GT(MaterialNumber(first), 0);
    EXPECT_EQ(MaterialNumber(manager->FindMaterial("material/metal")), MaterialNumber(first));
    EXPECT_EQ(MaterialNumber(manager->GetBaseMaterial(3)), MaterialNumber(first));
    EXPECT_NE(manager->GetBaseMaterial(5), nullptr);
    EXPECT_EQ(manager->GetNumMaterials(), 3u);
    // A clone copies the values, takes the given type and is found.
    BulletPhysicsMaterial* clone = manager->CloneMaterial(CStr("copy"), 7, first);
    ASSERT_GT(MaterialNumber(clone), 0);
    EXPECT_NE(MaterialNumber(clone), MaterialNumber(first));
    EXPECT_EQ(MaterialNumber(manager->FindMaterial("copy")), MaterialNumber(clone));
    EXPECT_EQ(clone->GetTypeIndex(), 7u);
    EXPECT_FLOAT_EQ(clone->GetRecord()->friction, 0.8f);
}

TEST(MaterialCombineRule, FrictionAndRestitutionOfAContactPoint)
{
    struct Case {
        float f1, r1;
        int m1;
        float f2, r2;
        int m2;
        float friction, restitution;
    } cases[] = {
        {0.5f, 0.5f, 0, 0.4f, 0.2f, 0, 0.2f, 0.1f},
        {0.7f, 0.0f, 2, 0.4f, 1.0f, 2, 0.7f, 0.0f}, // both replace: the first
        {0.7f, 1.0f, 0, 0.4f, 1.0f, 2, 0.4f, 1.0f},
        {5.0f, 1.0f, 0, 4.0f, 1.0f, 0, 10.0f, 1.0f}, // limited to 10
        {-5.0f, 1.0f, 0, 4.0f, 1.0f, 0, -10.0f, 1.0f},
    };
    for (const Case& c : cases) {
        BulletMaterialRecord a, b;
        a.friction = c.f1;
        a.restitution = c.r1;
        a.combineMode = c.m1;
        b.friction = c.f2;
        b.restitution = c.r2;
        b.combineMode = c.m2;
        float friction = 0, restitution = 0;
        CombineMaterialRecords(&a, &b, friction, restitution);
        EXPECT_FLOAT_EQ(friction, c.friction);
        EXPECT_FLOAT_EQ(restitution, c.restitution);
    }
}

TEST_F(PhysicsManagerTest, ModuleWorldsAndDebugShapeCache)
{
    EXPECT_TRUE(manager->HasType(100020));
    EXPECT_TRUE(manager->HasType(100022));
    EXPECT_TRUE(manager->HasType(100000));
    EXPECT_TRUE(manager->HasType(0));
    EXPECT_STREQ(manager->GetTypeName(), "BulletManager");
    // The current manager is told by a material only this one has.
    manager->CloneMaterial(CStr("material/current"), 0, nullptr);
    ASSERT_NE(g_pBulletManager, nullptr);
    EXPECT_NE(g_pBulletManager->FindMaterial("material/current"), nullptr);
    // Deleting a manager that is not current leaves the current one.
    auto* other = new BulletManager();
    other->Release();
    ASSERT_NE(g_pBulletManager, nullptr);
    EXPECT_NE(g_pBulletManager->FindMaterial("material/current"), nullptr);

    PhysicsWorld* w = manager->CreatePhysicsWorld(CStr("a"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->HasType(3101) && w->HasType(3100));
    EXPECT_STREQ(w->GetTypeName(), "BulletWorld");
    ASSERT_NE(w->GetManager(), nullptr);
    EXPECT_NE(w->GetManager()->FindMaterial("material/current"), nullptr);
    // Nothing is counted, whatever is made.
    PhysicsGeometry* g = w->CreateSphereGeom(8);
    w->DestroyGeom(g);
    w->Destroy();
    EXPECT_EQ(manager->GetAllocatedBlocks(), 0u);
    EXPECT_EQ(manager->GetAllocation(), 0u);

    g_pBulletManager = nullptr;
    EXPECT_EQ(manager->CreatePhysicsWorld(CStr("b")), nullptr);
    manager->SetCurrent();

    btSphereShape a(1), b(1);
    auto* first = new Shape();
    auto* second = new Shape();
    first->SetColor(0x11111111u);
    second->SetColor(0x22222222u);
    manager->InsertCached(&a, first);
    manager->InsertCached(&a, second);
    const Shape* cached = manager->GetCached(&a);
    EXPECT_EQ(cached ? cached->GetColor() : 0u, 0x11111111u);
    EXPECT_EQ(manager->GetCached(&b), nullptr);
    delete second;
}

} // namespace
} // namespace qlr_test
