// Animation sets: reading set files at once and in the background, their
// slots of animation references, and sets built in code.
#include <gtest/gtest.h>

#include <string>

#include "files/qlr_filesystem.h"
#include "models/anim_writer.h"
#include "models/models_fixture.h"
#include "models/qlr_animset.h"
#include "plat_sync.h"

namespace qlr_test {
namespace {

namespace aw = anim_writer;

const char* kDefs = "<defs><setdef name='Base'>"
                    "<attributes><attribute name='speed' type='float'/></attributes>"
                    "<actions><action name='Step' handler='script' param='int'/></actions>"
                    "<anm id='walk'/><anm id='idle'/><anm id='run'/>"
                    "</setdef><setdef name='Other'><anm id='x'/></setdef></defs>";

const char* kSet = "<animset def='base' parent='anm/missing.aset'>"
                   "<anims id='walk'>"
                   "  <anim name='anm/a.anm' fps='30' blendin='0.25'>"
                   "    <attr name='speed' value='1.5'/><attr name='colour' value='red'/>"
                   "    <hook frame='12' action='Step' param='12'/><hook frame='12' action='Step' param='12'/>"
                   "    <hook frame='3' action='Jump'/><hook action='Step'/>"
                   "  </anim>"
                   "  <anim name='anm/b.anm' fps=''/>"
                   "</anims>"
                   "<anims id='walk'><anim name='anm/missing.anm'/></anims>"
                   "<anims id='swim'><anim name='anm/a.anm'/></anims>"
                   "<anims><anim name='anm/a.anm'/></anims>"
                   "<anims id='idle'><anim/><anim name=''/></anims>"
                   "</animset>";

// Records the thread of every parameter resolution and passes it on.
struct ThreadRecorder : AnimActionHandler {
    ThreadRecorder() : AnimActionHandler("recorder") {}
    bool SetActionParam(const AnimAction*, AnimHook&) override
    {
        threads.push_back(plat::GetCurrentThreadId());
        return false;
    }
    std::vector<uint> threads;
};

class AnimsetTest : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        ASSERT_TRUE(Load("int fired;\nvoid main() {}\n"));
        handler = new ScriptAnimHandler(context, "script");
        system->AddActionHandler(handler);
        system->AddActionHandler(&recorder);
        Skeletons("<skeleton name='A'><bone name='spine'/></skeleton>");
        ASSERT_TRUE(system->LoadSkeletons("anm/skeletons.xml"));
        Write("anm/animsetdef.xml", kDefs);
        ASSERT_TRUE(system->LoadAnimsetDefinitions("anm/animsetdef.xml"));
        aw::Channel c;
        c.name = "spine";
        c.frames = 21;
        c.trans = aw::Keys({{0, 0, 0, 0}, {20, 1, 1, 1}});
        WriteBytes("anm/a.anm", aw::File({c}));
        c.frames = 9;
        c.trans = aw::Keys({{0, 0, 0, 0}, {8, 1, 1, 1}});
        WriteBytes("anm/b.anm", aw::File({c}));
        Write("anm/crew.aset", kSet);
    }
    void TearDown() override
    {
        system->RemoveActionHandler(handler);
        system->RemoveActionHandler(&recorder);
        delete handler;
        AnimTest::TearDown();
    }
    // Checks what kSet leaves in a set.
    void ExpectCrew(Animset* set)
    {
        ASSERT_TRUE(set->GetAnimsetDef());
        EXPECT_EQ(set->GetAnimsetDef()->GetName(), CStr("Base"));
        EXPECT_EQ(set->GetNumSlots(), 3u);
        EXPECT_EQ(set->GetParent(), nullptr);
        EXPECT_EQ(set->GetNumAnims("walk"), 3);
        EXPECT_EQ(set->GetNumAnims("idle"), 0);
        EXPECT_EQ(set->GetNumAnims("swim"), -1);
        EXPECT_EQ(set->GetNumAnims("Walk"), -1);
        EXPECT_EQ(set->GetNumAnims(99u), 0);
        AnimRef* a = set->GetAnimation("walk", 0);
        AnimRef* b = set->GetAnimation("walk", 1);
        AnimRef* missing = set->GetAnimation("walk", 2);
        ASSERT_TRUE(a && b && missing);
        EXPECT_EQ(set->GetAnimation("walk", 3), nullptr);
        EXPECT_EQ(set->GetAnimation("idle", 0), nullptr);
        EXPECT_EQ(set->GetAnimation("swim", 0), nullptr);
        EXPECT_EQ(set->GetAnimations("swim"), nullptr);
        ASSERT_TRUE(a->GetAnimation()) << LogText();
        EXPECT_EQ(a->GetAnimation()->GetName(), CStr("anm/a.anm"));
        // The list of the name starts with the first reference: its animation,
        // its rate, and the second one after it.
        const AnimRef* first = set->GetAnimations("walk")->GetFirst();
        ASSERT_TRUE(first && first->GetAnimation());
        EXPECT_EQ(first->GetAnimation()->GetHandleSerial(), a->GetAnimation()->GetHandleSerial());
        EXPECT_EQ(first->GetFPS(), 30.0f);
        ASSERT_TRUE(first->GetNext());
        EXPECT_EQ(first->GetNext()->GetFPS(), 0.0f);
        EXPECT_EQ(missing->GetAnimation(), nullptr);
        EXPECT_EQ(a->GetAnimationName(), CStr(""));
        const struct {
            const AnimRef* ref;
            float fps, blendIn, blendOut;
        } playback[] = {{a, 30.0f, 0.25f, -1.0f}, {b, 0.0f, -1.0f, -1.0f}, {missing, -1.0f, -1.0f, -1.0f}};
        for (const auto& p : playback) {
            EXPECT_EQ(p.ref->GetFPS(), p.fps);
            EXPECT_EQ(p.ref->GetBlendIn(), p.blendIn);
            EXPECT_EQ(p.ref->GetBlendOut(), p.blendOut);
        }
        EXPECT_EQ(a->GetAttributeValue(0), CStr("1.5"));
        ASSERT_EQ(a->GetAnimHooks().Count(), 2u);
        EXPECT_EQ(a->GetAnimHook(0).frame, 0.0f);
        EXPECT_EQ(a->GetAnimHook(0).param, nullptr);
        EXPECT_EQ(a->GetAnimHook(1).frame, 12.0f);
        ASSERT_TRUE(a->GetAnimHook(1).value);
        EXPECT_EQ(a->GetAnimHook(1).value->value.i, 12);
        EXPECT_TRUE(a->GetAnimHook(1).value->IsConst());
    }

    ScriptAnimHandler* handler = nullptr;
    ThreadRecorder recorder;
};

} // namespace

TEST_F(AnimsetTest, SetFilesFillTheSlotsOfTheirDefinition)
{
    auto* set = Animset::SafeCast(Manager().GetVObject("anm/crew.aset", 0));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->GetTypeID(), 2008u);
    EXPECT_TRUE(set->HasType(2001));
    ExpectCrew(set);
    EXPECT_EQ(set->GetAnimation("walk", 0)->GetAnimation()->GetNumFrames(), 21u);
    EXPECT_EQ(set->GetSize(), set->GetAnimation("walk", 0)->GetAnimation()->GetSize() +
                                  set->GetAnimation("walk", 1)->GetAnimation()->GetSize());
    EXPECT_EQ(Logged(4), (std::vector<std::string>{
                             "Failed to open object anm/missing.aset",
                             "Animset 'anm/crew.aset' cannot found parent animset 'anm/missing.aset'",
                             "Animset 'anm/crew.aset' has undefined attribute 'colour' for anim-ID 'walk'",
                             "Animset 'anm/crew.aset' has undefined action 'Jump' for anim-ID 'walk'",
                             "Failed to open object anm/missing.anm",
                         }));
    set->Release(true);
}

TEST_F(AnimsetTest, SetsWithoutTheirDefinitionAreRefused)
{
    Write("anm/nodef.aset", "<animset def='Nope'/>");
    Write("anm/bare.aset", "<animset/>");
    AnimsetDef* base = system->GetAnimsetDef("Base");
    Animset set(base, nullptr);
    EXPECT_EQ(set.GetNumSlots(), 3u);
    const struct {
        const char* text;
        bool keepsDef;
    } cases[] = {{"<animset/>", true}, {"<animset def=''/>", true}, {"not xml <", true}, {"<animset def='Nope'/>", false}};
    for (const auto& c : cases) {
        CBufferInputStream stream(c.text, static_cast<int>(std::strlen(c.text)));
        EXPECT_FALSE(set.Load(&stream)) << c.text;
        const AnimsetDef* def = set.GetAnimsetDef();
        EXPECT_EQ(def && def->GetName() == CStr("Base"), c.keepsDef) << c.text;
    }
    EXPECT_EQ(set.GetNumSlots(), 0u);
    EXPECT_EQ(base->RefCount(), 2);
    base->Release();
}

TEST_F(AnimsetTest, BackgroundSetsResolveTheirHooksOnTheMainThreadBeforeTheSwap)
{
    auto* set = Animset::SafeCast(Manager().GetVObject("anm/crew.aset", VOBJ_ASYNC));
    ASSERT_TRUE(set);
    LoadResource* request = set->GetPendingRequest();
    ASSERT_TRUE(request);
    EXPECT_STREQ(request->GetTypeName(), "LoadAnimsetResource");
    EXPECT_TRUE(request->HasType(9005) && request->HasType(9001));
    EXPECT_EQ(set->GetAnimsetDef(), nullptr);
    ASSERT_TRUE(FinishLoads(1));
    ExpectCrew(set);
    ASSERT_FALSE(recorder.threads.empty());
    for (uint thread : recorder.threads)
        EXPECT_EQ(thread, plat::GetCurrentThreadId());
    // The animations were queued for the loader thread in turn.
    Animation* a = set->GetAnimation("walk", 0)->GetAnimation();
    for (int i = 0; i < 2000 && a->GetNumFrames() != 21u; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Manager().Update(Timer::GetTicks(), 1000);
    }
    EXPECT_EQ(a->GetNumFrames(), 21u);

    // A failed background load leaves the set as it was.
    Write("anm/crew.aset", "<animset def='Nope'/>");
    LoadResource* again = set->CreateResourceLoader();
    ASSERT_TRUE(again);
    VFile* file = GetFileSystem()->Open("anm/crew.aset", FILEMODE_READ);
    ASSERT_TRUE(file);
    set->SetFileHandle(file->GetHandle());
    file->Close();
    EXPECT_FALSE(again->DoLoad());
    again->Apply();
    delete again;
    ExpectCrew(set);
    set->Release(true);
}

TEST_F(AnimsetTest, SetsBuiltInCodeOwnTheirReferences)
{
    AnimsetDef* base = system->GetAnimsetDef("Base");
    auto* parent = new Animset(base, nullptr);
    auto* set = new Animset(base, parent);
    EXPECT_EQ(base->RefCount(), 4); // the system's, ours, the parent's and the set's
    EXPECT_EQ(parent->RefCount(), 2); // the child holds its parent
    auto* walk = new Animation();
    auto* run = new Animation();
    walk->AddRef();
    set->AddAnimation(2, new AnimRef("walk", walk));
    set->AddAnimation(2, new AnimRef("walk", walk));
    EXPECT_EQ(set->GetNumAnims("walk"), 2);
    set->SetAnimation(2, 1, "run", run);
    ASSERT_TRUE(set->GetAnimation(2, 1)->GetAnimation());
    EXPECT_EQ(set->GetAnimation(2, 1)->GetAnimation()->GetHandleSerial(), run->GetHandleSerial());
    EXPECT_EQ(walk->RefCount(), 1);
    set->SetAnimation(2, 5, "run", nullptr); // no such reference
    AnimRef copy(*set->GetAnimation(2, 1));
    EXPECT_EQ(run->RefCount(), 2);
    EXPECT_EQ(copy.GetNext(), nullptr);
    set->RemoveAnimation(2, 0);
    set->RemoveAnimation(2, 7);
    EXPECT_EQ(set->GetNumAnims(2u), 1);
    ASSERT_TRUE(set->GetAnimation(2, 0)->GetAnimation());
    EXPECT_EQ(set->GetAnimation(2, 0)->GetAnimation()->GetHandleSerial(), run->GetHandleSerial());

    Animset other;
    other.Swap(*set);
    EXPECT_EQ(set->GetAnimsetDef(), nullptr);
    EXPECT_EQ(other.GetNumAnims("walk"), 1);
    ASSERT_TRUE(other.GetParent());
    EXPECT_EQ(other.GetParent()->GetHandleSerial(), parent->GetHandleSerial());
    EXPECT_EQ(base->RefCount(), 4);
    other.Unload();
    EXPECT_EQ(parent->RefCount(), 1);
    EXPECT_EQ(base->RefCount(), 3);
    EXPECT_EQ(run->RefCount(), 1); // the copy's
    set->Release();
    parent->Release();
    base->Release();
}

} // namespace qlr_test

namespace qlr_test {

TEST_F(AnimsetTest, ParentsNamingEachOtherEndAtAFixedDepth)
{
    Write("anm/a.aset", "<animset def='Base' parent='anm/b.aset'/>");
    Write("anm/b.aset", "<animset def='Base' parent='anm/a.aset'/>");
    auto* a = Animset::SafeCast(Manager().GetVObject("anm/a.aset", 0));
    ASSERT_TRUE(a);
    uint depth = 0;
    for (Animset* p = a; p; p = p->GetParent())
        ++depth;
    EXPECT_EQ(depth, 16u);
    std::vector<std::string> lines = Logged(4);
    ASSERT_EQ(lines.size(), 1u) << LogText();
    EXPECT_NE(lines[0].find("cannot found parent animset"), std::string::npos);
    a->Release(true);
}

} // namespace qlr_test
