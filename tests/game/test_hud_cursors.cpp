// The camera cursors over a layout of their own: which CameraCursor record
// becomes a mode cursor and which a camera's sight, their depths, the
// blink of the current cursor, a sight that stays hidden under a mode
// cursor, the sight's tint from the unit, and the aim cursor gliding onto a
// target and back and snapping to the centre.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/HUD/HudCameraCursors.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "datalib/DataTemplateStore.h"
#include "hud_fixture.h"
#include "support/log_capture.h"
#include "widgets/qlr_imagewidget.h"
#include "world/qlr_entity.h"

namespace {

class HudCursorsTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        std::string images;
        for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 118, 50, 51})
            images += W("ImageWidget", ("Cursor" + std::to_string(id)).c_str(), "1 1", "16 16");
        images += W("ImageWidget", "Aim50", "1 1", "8 8");
        images += W("TextWidget", "Cursor52", "1 1", "8 8");
        WriteLayout("gui/layouts/cursors.layout", W("WindowWidget", "CursorRoot", "0 0", "1280 720", images));
        for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 118, 50, 51, 52})
            AddRecord(id, id == 50 ? "Aim50" : "");
    }
    void DropObjects() override
    {
        cursors.reset();
        frame.reset();
        target.reset();
    }
    void AddRecord(int id, const char* secondary)
    {
        auto record = std::make_unique<CCameraCursorTemplate>();
        record->ID = id;
        record->Name = "CURSOR_" + std::to_string(id);
        record->ElementPrimary = "Cursor" + std::to_string(id);
        record->ElementSecondary = secondary;
        records.push_back(std::move(record));
    }
    std::vector<const CCameraCursorTemplate*> List() const
    {
        std::vector<const CCameraCursorTemplate*> list;
        for (const auto& record : records)
            list.push_back(record.get());
        return list;
    }
    // A frame over the cursors' layout, its cursors bound to the records.
    HudFrame& MakeFrame()
    {
        frame = std::make_unique<HudFrame>(widgets.get(), &fake);
        EXPECT_TRUE(frame->LoadLayout("gui/layouts/cursors.layout"));
        frame->GetCursors()->BindFrom(frame->GetRootWidget(), List());
        return *frame;
    }
    HudCameraCursors& Make()
    {
        return *MakeFrame().GetCursors();
    }
    qlr::Widget* Find(const char* name) const { return frame->GetRootWidget()->FindAnyWidget(qlr::CStr(name)); }
    float CentreX() const { return widgets->HUnscale(640.0f); }
    float CentreY() const { return widgets->VUnscale(360.0f); }

    std::vector<std::unique_ptr<CCameraCursorTemplate>> records;
    std::unique_ptr<HudCameraCursors> cursors;
    std::unique_ptr<HudFrame> frame;
    std::unique_ptr<qlr::Entity> target;
};

TEST_F(HudCursorsTest, RecordsBecomeModeCursorsOrSightsAtTheirDepths)
{
    LogCapture log;
    HudCameraCursors& c = Make();
    for (int id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 118}) {
        const int slot = HudCameraCursors::ModeSlot(id);
        ASSERT_EQ(slot, id == 118 ? 11 : id - 2);
        qlr::ImageWidget* mode = c.GetModeCursor(slot);
        ASSERT_NE(mode, nullptr) << id;
        EXPECT_EQ(mode->GetName().cstr(), "Cursor" + std::to_string(id));
        EXPECT_FALSE(mode->IsVisible()) << id;
        EXPECT_FLOAT_EQ(mode->GetViewZ(), id == 3 || id == 6 || id == 12 ? 96.0f : 640.0f) << id;
        EXPECT_FLOAT_EQ(mode->GetPos().x, CentreX()) << id;
        EXPECT_FLOAT_EQ(mode->GetPos().y, CentreY()) << id;
    }
    for (int id : {1, 13, 117, 119})
        EXPECT_EQ(HudCameraCursors::ModeSlot(id), -1) << id;
    ASSERT_EQ(c.GetSetCount(), 3);
    EXPECT_EQ(c.GetSet(0).key, 50);
    EXPECT_NE(c.GetSet(0).secondary, nullptr);
    EXPECT_EQ(c.GetSet(1).secondary, nullptr);
    // Record 52 names a text widget: no primary image, and a note of it.
    EXPECT_EQ(c.GetSet(2).primary, nullptr);
    bool noted = false;
    for (const std::string& line : log.lines)
        noted |= line == "0 CameraCursor \"CURSOR_52\" has undefined element \"Cursor52\"";
    EXPECT_TRUE(noted);
    EXPECT_EQ(c.GetKind(), HudCameraCursors::NONE);
}

// Kinds 1, 4 and 5 always blink (their level rises); flag bit 16 turns
// the blink towards red, bit 17 asks any cursor to blink.
TEST_F(HudCursorsTest, TheCurrentCursorBlinksAsItsKindAndFlagsAsk)
{
    HudCameraCursors& c = Make();
    frame->SetBlinkPhase(1.0f);
    frame->Update(0.0f); // a blink value of sin^2(1)
    const struct {
        int kind;
        unsigned flags;
        bool rises, red;
    } cases[] = {{4, 0, true, false},       {4, 0x10000, true, true}, {0, 0, false, false},
                 {0, 0x20000, true, false}, {3, 0x30000, true, true}, {5, 0, true, false}};
    for (const auto& k : cases) {
        c.SetCursor(13, 0);
        for (int i = 0; i < 20; ++i)
            c.Update(0.1f); // the last blink falls back to nothing
        c.SetCursor(k.kind, k.flags);
        qlr::ImageWidget* cursor = c.GetModeCursor(k.kind);
        ASSERT_EQ(c.GetCurrentCursor(), cursor);
        EXPECT_TRUE(cursor->IsVisible());
        if (!k.rises) {
            EXPECT_EQ(cursor->GetColor(), HudBlink::IDLE_COLOUR) << k.kind;
            c.Update(0.1f);
            EXPECT_FLOAT_EQ(c.GetBlink().GetLevel(), 0.0f);
            continue;
        }
        c.Update(0.5f);
        EXPECT_FLOAT_EQ(c.GetBlink().GetLevel(), 0.5f) << k.kind;
        const std::uint32_t colour = cursor->GetColor();
        EXPECT_EQ(colour >> 24, c.GetBlink().GetColour() >> 24);
        EXPECT_EQ((colour >> 16) & 0xFFu, 0xFFu) << "red stays full";
        if (k.red)
            EXPECT_LT(colour & 0xFFu, 0xC0u) << k.kind << " moves towards red";
        else
            EXPECT_EQ(colour & 0xFFFFFFu, 0xFFFFFFu) << k.kind;
    }
    // The old kind's cursor hides as the new one shows.
    c.SetCursor(7, 0);
    EXPECT_FALSE(c.GetModeCursor(5)->IsVisible());
    c.SetCursor(13, 0);
    EXPECT_FALSE(c.GetModeCursor(7)->IsVisible());
    EXPECT_EQ(c.GetCurrentCursor(), nullptr);
}

TEST_F(HudCursorsTest, ASightStaysHiddenUnderAModeCursorUntilItsKind)
{
    HudCameraCursors& c = Make();
    c.SetCursor(2, 0);
    c.SelectSet(50);
    ASSERT_NE(c.GetCurrentSet(), nullptr);
    EXPECT_FALSE(Find("Cursor50")->IsVisible());
    EXPECT_FALSE(Find("Aim50")->IsVisible());
    c.SetCursor(HudCameraCursors::SET, 0);
    EXPECT_FALSE(c.GetModeCursor(0)->IsVisible());
    EXPECT_TRUE(Find("Cursor50")->IsVisible());
    EXPECT_TRUE(Find("Aim50")->IsVisible());
    EXPECT_FLOAT_EQ(Find("Aim50")->GetViewZ(), 32000.0f) << "re-centred far away";
    // Another camera's sight replaces it at once; an unknown key shows none.
    c.SelectSet(51);
    EXPECT_FALSE(Find("Cursor50")->IsVisible());
    EXPECT_TRUE(Find("Cursor51")->IsVisible());
    c.SelectSet(99);
    EXPECT_EQ(c.GetCurrentSet(), nullptr);
    EXPECT_FALSE(Find("Cursor51")->IsVisible());
    c.SelectSet(50);
    c.SetCursor(HudCameraCursors::NONE, 0);
    EXPECT_FALSE(Find("Cursor50")->IsVisible());
    // Hiding the frame takes the cursor away.
    c.SetCursor(HudCameraCursors::SET, 0);
    frame->Show(false);
    EXPECT_EQ(c.GetKind(), HudCameraCursors::NONE);
    EXPECT_FALSE(Find("Cursor50")->IsVisible());
}

TEST_F(HudCursorsTest, ShowingTheFrameBringsBackTheCommandModesCursor)
{
    HudCameraCursors& c = Make();
    c.SelectSet(50);
    fake.commandCursor = HudCameraCursors::SET;
    frame->Show(false);
    frame->Show(true);
    EXPECT_EQ(c.GetKind(), HudCameraCursors::SET);
    EXPECT_TRUE(Find("Cursor50")->IsVisible());
    // A blinking mode cursor as the mode asks, gone with the frame and back
    // with it.
    fake.commandCursor = 4;
    fake.commandFlags = 0x10000u;
    frame->Show(true);
    EXPECT_EQ(c.GetKind(), 4);
    EXPECT_TRUE(c.GetModeCursor(4)->IsVisible());
    EXPECT_FALSE(Find("Cursor50")->IsVisible());
    frame->Show(false);
    EXPECT_FALSE(c.GetModeCursor(4)->IsVisible());
    // Without a controlled player the frame leaves the cursor as it is.
    fake.hasPlayer = false;
    frame->Show(true);
    EXPECT_EQ(c.GetKind(), HudCameraCursors::NONE);
}

// The sight goes from white to red by the unit's tint, with its opacity as
// alpha; only while the sight is the cursor kind.
TEST_F(HudCursorsTest, TheSightTakesTheUnitsTint)
{
    HudCameraCursors& c = Make();
    target = std::make_unique<qlr::Entity>();
    fake.unit = target.get();
    c.SelectSet(50);
    fake.unitState.sightTint = 1.0f;
    fake.unitState.sightOpacity = 0.5f;
    c.Update(0.1f);
    EXPECT_EQ(Find("Aim50")->GetColor(), 0xFFFFFFFFu) << "not the current kind";
    c.SetCursor(HudCameraCursors::SET, 0);
    c.Update(0.1f);
    EXPECT_EQ(Find("Cursor50")->GetColor(), 0x7FFF0000u);
    EXPECT_EQ(Find("Aim50")->GetColor(), 0x7FFF0000u);
    fake.unitState.sightTint = 0.0f;
    fake.unitState.sightOpacity = 1.0f;
    c.Update(0.1f);
    EXPECT_EQ(Find("Aim50")->GetColor(), 0xFFFFFFFFu);
}

// With a target the secondary image glides from the centre onto it in
// 0.2 s; without one back in 0.4 s; assist 0 keeps it centred; within one
// workspace unit of the centre it snaps there.
TEST_F(HudCursorsTest, TheAimCursorGlidesOntoTheTargetAndBack)
{
    HudCameraCursors& c = Make();
    c.SelectSet(50);
    c.SetCursor(HudCameraCursors::SET, 0);
    target = std::make_unique<qlr::Entity>();
    fake.hudPoint = qlr::Vector3(100.0f, 1000.0f, -50.0f);
    qlr::Widget* aim = Find("Aim50");
    qlr::Widget* centre = Find("Cursor50");

    const struct {
        bool withTarget;
        float assist, slice, blend, x, y;
    } steps[] = {
        {true, 1.0f, 0.1f, 0.5f, 690.0f, 385.0f},  {true, 1.0f, 0.1f, 1.0f, 740.0f, 410.0f},
        {true, 1.0f, 0.1f, 1.0f, 740.0f, 410.0f},  {false, 1.0f, 0.2f, 0.5f, 690.0f, 385.0f},
        {false, 1.0f, 0.2f, 0.0f, 640.0f, 360.0f}, {true, 0.0f, 0.1f, 0.0f, 640.0f, 360.0f},
    };
    for (const auto& s : steps) {
        frame->AimAt(s.withTarget ? target.get() : nullptr, s.assist, s.slice, 640.0f);
        EXPECT_FLOAT_EQ(frame->GetAimBlend(), s.blend);
        EXPECT_NEAR(aim->GetPos().x, widgets->HUnscale(s.x), 1e-3) << s.blend;
        EXPECT_NEAR(aim->GetPos().y, widgets->VUnscale(s.y), 1e-3) << s.blend;
        EXPECT_FLOAT_EQ(centre->GetPos().x, CentreX());
        EXPECT_EQ(frame->IsAimOffCentre(), s.blend > 0.0f);
    }
    // A target's depth is its distance; without one the caller's.
    frame->AimAt(target.get(), 1.0f, 1.0f, 640.0f);
    EXPECT_NEAR(aim->GetViewZ(), fake.hudPoint.Length(), 0.05f);
    frame->AimAt(nullptr, 0.0f, 0.0f, 320.0f);
    EXPECT_FLOAT_EQ(aim->GetViewZ(), 320.0f);

    // Less than a workspace unit off the centre counts as the centre.
    fake.hudPoint = qlr::Vector3(0.4f, 1000.0f, 0.3f);
    frame->AimAt(target.get(), 1.0f, 1.0f, 640.0f);
    EXPECT_FLOAT_EQ(aim->GetPos().x, CentreX());
    EXPECT_FLOAT_EQ(aim->GetPos().y, CentreY());
    EXPECT_FALSE(frame->IsAimOffCentre());
    // A zoomed camera keeps the sight nearer the view axis.
    fake.hudPoint = qlr::Vector3(100.0f, 1000.0f, 0.0f);
    fake.view.zoomRatio = 0.5f;
    frame->AimAt(target.get(), 1.0f, 1.0f, 640.0f);
    EXPECT_NEAR(aim->GetPos().x, widgets->HUnscale(690.0f), 1e-3);

    frame->CentreAim(100.0f);
    EXPECT_FLOAT_EQ(aim->GetPos().x, CentreX());
    EXPECT_FLOAT_EQ(aim->GetViewZ(), 100.0f);
}

TEST_F(HudCursorsTest, WithoutImagesOrCameraNothingBreaks)
{
    WriteLayout("gui/layouts/empty.layout", W("WindowWidget", "EmptyRoot", "0 0", "1280 720"));
    frame = std::make_unique<HudFrame>(widgets.get(), &fake);
    ASSERT_TRUE(frame->LoadLayout("gui/layouts/empty.layout"));
    HudCameraCursors& c = *frame->GetCursors();
    c.BindFrom(frame->GetRootWidget(), List());
    EXPECT_EQ(c.GetModeCursor(0), nullptr);
    c.SetCursor(4, 0x10000);
    c.SelectSet(50);
    c.SetCursor(HudCameraCursors::SET, 0);
    c.Update(0.5f);
    c.PlaceSet(1, 2, 3);
    fake.hasCamera = false;
    frame->AimAt(nullptr, 1.0f, 0.1f, 640.0f);
    frame->CentreAim(640.0f);
    EXPECT_FALSE(frame->IsAimOffCentre());
}

} // namespace
