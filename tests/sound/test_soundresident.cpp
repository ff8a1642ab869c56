// The resident samples and their budget: oldest unloaded first, never one
// that plays or was used in the last two frames.
#include "sound_fixture.h"

#include "resources/qlr_resource.h"

using namespace qlr;
using soundtest::RecordingSample;
using soundtest::SoundTest;

namespace {

struct ResidentTest : SoundTest {
    int savedFrame = 0;
    void SetUp() override
    {
        SoundTest::SetUp();
        savedFrame = ResourceRef::m_iCurrentFrame.load();
        ResourceRef::m_iCurrentFrame.store(100);
        system->SetResidentBudget(1000);
    }
    void TearDown() override
    {
        ResourceRef::m_iCurrentFrame.store(savedFrame);
        SoundTest::TearDown();
    }
    // A loaded sample of that size, last used `age` frames ago, resident.
    RecordingSample* Resident(const char* name, uint size, int age)
    {
        auto* sample = static_cast<RecordingSample*>(system->FindOrCreateSample(name));
        sample->size = size;
        sample->SetLoaded();
        sample->TouchAt(100 - age);
        system->LRUInsert(sample);
        return sample;
    }
    void ReleaseAll(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            system->FindSample(name)->Release();
    }
};

} // namespace

TEST_F(ResidentTest, UnloadsOldestFirstUntilBelowTheBudgetSparingRecentAndPlayingSamples)
{
    struct Case {
        const char* label;
        uint newSize;
        std::vector<std::string> unloaded;
    } cases[] = {
        // Total 100 * 5 = 500 before; the new sample brings it to the budget or past it.
        {"below the budget", 499, {}},
        {"exactly the budget", 500, {"age9"}},
        {"two needed", 650, {"age9", "age5"}},
        {"more than can go", 5000, {"age9", "age5", "age2"}},
    };
    for (const Case& c : cases) {
        system->unloads.clear();
        Resident("age0", 100, 0);
        Resident("age1", 100, 1);
        Resident("age2", 100, 2);
        Resident("age9", 100, 9);
        Resident("age5", 100, 5);
        Resident("playing", 0, 50)->BeginPlay(); // old, but playing
        ASSERT_EQ(system->GetResidentTotal(), 500u) << c.label;
        RecordingSample* fresh = static_cast<RecordingSample*>(system->FindOrCreateSample("fresh"));
        fresh->size = c.newSize;
        fresh->TouchAt(10); // old, but its own arrival never unloads it
        system->LRUInsert(fresh);
        EXPECT_EQ(system->unloads, c.unloaded) << c.label;
        EXPECT_TRUE(system->IsResident(fresh)) << c.label;
        EXPECT_EQ(system->GetResidentTotal(), 500u + c.newSize - 100u * c.unloaded.size()) << c.label;
        for (const std::string& name : c.unloaded)
            EXPECT_FALSE(system->IsResident(system->FindSample(name.c_str()))) << c.label << " " << name;
        system->Sample("playing")->EndPlay();
        ReleaseAll({"age0", "age1", "age2", "age9", "age5", "playing", "fresh"});
        EXPECT_EQ(system->GetNumResident(), 0u) << "released samples leave the list";
        EXPECT_EQ(system->GetResidentTotal(), 0u) << c.label;
    }
}

TEST_F(ResidentTest, AgesWrapAroundTheFrameCounter)
{
    // A stamp above the counter counts as very old.
    RecordingSample* sample = Resident("wrapped", 600, 0);
    sample->TouchAt(200);
    Resident("next", 600, 0);
    EXPECT_EQ(system->unloads, std::vector<std::string>{"wrapped"});
    ReleaseAll({"wrapped", "next"});
}

TEST_F(ResidentTest, ASampleAppliedAgainIsCountedOnce)
{
    RecordingSample* sample = Resident("again", 300, 0);
    system->LRUInsert(sample);
    EXPECT_EQ(system->GetResidentTotal(), 300u);
    EXPECT_EQ(system->GetNumResident(), 1u);
    system->LRURemove(sample);
    system->LRURemove(sample);
    EXPECT_EQ(system->GetResidentTotal(), 0u);
    ReleaseAll({"again"});
}
