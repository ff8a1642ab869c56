// Screen markers on a 1280 x 720 screen: where a projected point is drawn,
// pinned to which edge and turned how far, how the marker fades and scales,
// where its label goes, and the depth a stereoscopic display gives it; and
// the entity markers of units: their images by kind, side colours, radar
// icons, and the frame's lock-on and selection markers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/HUD/HudFrame.h"
#include "ZeveDed/HUD/HudMarker.h"
#include "ZeveDed/HUD/HudTargetMarker.h"
#include "hud_fixture.h"
#include "hud_marker_fakes.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_textwidget.h"
#include "world/qlr_entity.h"

namespace {

class HudMarkerTest : public HudTest {
protected:
    qlr::Widget* NewImage()
    {
        return widgets->CreateWidget(qlr::WIDGETTYPE_IMAGEWIDGET, nullptr, qlr::Rect2D{0.0f, 0.0f, 64.0f, 64.0f}, 0,
                                     0xFFFFFFFFu, 0);
    }
    HudViewFake view;
};

struct ProjectionCase {
    const char* what;
    qlr::Vector3 point;
    bool keepVisible;
    bool waypointMargins;
    bool onScreen;
    bool visible;
    float x, y, angle;
    std::uint32_t pinned;
};

} // namespace

TEST_F(HudMarkerTest, APointIsPinnedToTheFirstEdgeItCrosses)
{
    const ProjectionCase cases[] = {
        {"inside", {640, 360, 0.5f}, false, false, true, true, 640, 360, 0, 0},
        {"left of the screen, kept", {-20, 360, 0.5f}, true, true, true, true, 5, 360, 90, HudMarker::PINNED_LEFT},
        {"left of the screen, not kept",
         {-20, 360, 0.5f},
         false,
         true,
         false,
         false,
         0,
         0,
         0,
         HudMarker::PINNED_LEFT},
        {"inside the left margin", {3, 360, 0.5f}, false, false, true, true, 5, 360, 90, HudMarker::PINNED_LEFT},
        {"behind, kept", {900, 100, 1.5f}, true, true, false, true, 640, 595, 0, HudMarker::PINNED_BOTTOM},
        {"behind, kept, ordinary margins",
         {900, 100, 1.5f},
         true,
         false,
         false,
         true,
         640,
         715,
         0,
         HudMarker::PINNED_BOTTOM},
        {"behind, not kept", {900, 100, 1.5f}, false, true, false, false, 0, 0, 0, 0},
        {"above", {300, -30, 0.5f}, true, false, true, true, 300, 5, 180, HudMarker::PINNED_TOP},
        {"above and left: the top wins",
         {-10, -10, 0.5f},
         true,
         false,
         true,
         true,
         0,
         5,
         180,
         HudMarker::PINNED_TOP},
        {"right", {1300, 200, 0.5f}, true, true, true, true, 1268, 200, -90, HudMarker::PINNED_RIGHT},
        {"left and low: a waypoint stays above its bottom margin",
         {-20, 700, 0.5f},
         true,
         true,
         true,
         true,
         5,
         595,
         90,
         HudMarker::PINNED_LEFT},
        {"below the waypoint margin",
         {300, 650, 0.5f},
         false,
         true,
         true,
         true,
         300,
         595,
         0,
         HudMarker::PINNED_BOTTOM},
    };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        HudMarker marker;
        qlr::Widget* image = NewImage();
        marker.SetWidget(image);
        marker.Project(view, c.point, c.keepVisible, true, c.waypointMargins, 7.0f);
        EXPECT_EQ(marker.IsOnScreen(), c.onScreen);
        EXPECT_EQ(image->IsVisible(), c.visible);
        EXPECT_EQ(marker.GetFlags() & HudMarker::PINNED_MASK, c.pinned);
        if (!c.visible) {
            EXPECT_EQ(marker.GetScreenPosition(), qlr::Vector3(0, 0, 0)) << "a hidden marker keeps its place";
            continue;
        }
        EXPECT_FLOAT_EQ(marker.GetScreenPosition().x, c.x);
        EXPECT_FLOAT_EQ(marker.GetScreenPosition().y, c.y);
        EXPECT_FLOAT_EQ(marker.GetAngle(), c.angle);
        EXPECT_FLOAT_EQ(image->GetPos().x, c.x);
        EXPECT_FLOAT_EQ(image->GetPos().y, c.y);
        EXPECT_FLOAT_EQ(image->GetViewZ(), 7.0f);
    }
}

// A marker that does not turn keeps its angle; the edge flags of one
// projection do not outlive the next.
TEST_F(HudMarkerTest, EachProjectionStartsFromNoEdge)
{
    HudMarker marker;
    marker.SetWidget(NewImage());
    marker.Project(view, {-20, 360, 0.5f}, true, true, false, 0.0f);
    ASSERT_EQ(marker.GetFlags() & HudMarker::PINNED_MASK, HudMarker::PINNED_LEFT);
    marker.SetRotate(false);
    marker.Project(view, {300, -30, 0.5f}, true, true, false, 0.0f);
    EXPECT_EQ(marker.GetFlags() & HudMarker::PINNED_MASK, HudMarker::PINNED_TOP);
    EXPECT_FLOAT_EQ(marker.GetAngle(), 90.0f);
}

// The fade moves two per second towards on or off and stays within 0..1;
// a layout image is drawn between the centre and its point by the fade and
// scales with its distance from the centre.
TEST_F(HudMarkerTest, ALayoutImageFadesInFromTheCentreAndScales)
{
    HudMarker marker;
    qlr::Widget* image = NewImage();
    marker.SetWidget(image);
    marker.SetFlags(HudMarker::LAYOUT_IMAGE, true);
    view.timeSlice = 0.25f;

    marker.Project(view, {40, 360, 0.5f}, false, false, false, 0.0f);
    EXPECT_FLOAT_EQ(marker.GetFade(), 0.5f);
    EXPECT_FLOAT_EQ(image->GetPos().x, 340.0f);
    EXPECT_FLOAT_EQ(marker.GetScale(), 300.0f / 384.0f);
    for (int i = 0; i < 3; ++i)
        marker.Project(view, {40, 360, 0.5f}, false, false, false, 0.0f);
    EXPECT_FLOAT_EQ(marker.GetFade(), 1.0f);
    EXPECT_FLOAT_EQ(image->GetPos().x, 40.0f);
    EXPECT_FLOAT_EQ(marker.GetScale(), 1.0f) << "600 px from the centre is past the 384 px limit";

    marker.Project(view, {640, 360, 0.5f}, false, false, false, 0.0f);
    EXPECT_FLOAT_EQ(marker.GetScale(), 64.0f / 384.0f) << "at the centre the scale keeps its floor";

    marker.Project(view, {640, 360, 2.0f}, false, false, false, 0.0f);
    EXPECT_FLOAT_EQ(marker.GetFade(), 0.5f);
    EXPECT_FLOAT_EQ(marker.GetScale(), 1.0f);
    for (int i = 0; i < 3; ++i)
        marker.Project(view, {640, 360, 2.0f}, false, false, false, 0.0f);
    EXPECT_FLOAT_EQ(marker.GetFade(), 0.0f);
    marker.Project(view, {640, 360, 0.5f}, false, true, false, 0.0f);
    EXPECT_FLOAT_EQ(marker.GetFade(), 1.0f) << "a snap sets the fade at once";
}

// Show re-applies the base alpha that SetAlpha last gave.
TEST_F(HudMarkerTest, ShowReappliesTheBaseAlpha)
{
    HudMarker marker;
    qlr::Widget* image = NewImage();
    marker.SetWidget(image);
    marker.ShowWithAlpha(true, 0.5f);
    EXPECT_TRUE(image->IsVisible());
    EXPECT_EQ(image->GetColor() >> 24, 127u);
    image->SetAlpha(1.0f);
    marker.Show(true);
    EXPECT_EQ(image->GetColor() >> 24, 127u);
    EXPECT_FLOAT_EQ(marker.GetAlpha(), 0.5f);
    marker.Show(false);
    EXPECT_FALSE(image->IsVisible());

    HudMarker empty;
    empty.ShowWithAlpha(true, 0.25f);
    empty.Project(view, {640, 360, 0.5f}, false, true, false, 0.0f);
    EXPECT_TRUE(empty.IsOnScreen()) << "a marker without a widget still projects";
}

// The label sits away from the edge the marker is pinned to, at the
// marker's depth; unpinned it hangs below the marker.
TEST_F(HudMarkerTest, TheLabelKeepsClearOfThePinnedEdge)
{
    struct Case {
        const char* what;
        qlr::Vector3 point;
        float x, y;
    } cases[] = {
        {"unpinned", {640, 360, 0.5f}, 640, 380},     {"bottom", {640, 360, 1.5f}, 640, 715 - 40},
        {"top", {640, -10, 0.5f}, 640, 5 + 40},       {"left", {-10, 360, 0.5f}, 5 + 30, 360},
        {"right", {1300, 360, 0.5f}, 1275 - 30, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HudMarker marker;
        marker.SetWidget(NewImage());
        qlr::Widget* label = widgets->CreateWidget(qlr::WIDGETTYPE_TEXTWIDGET, nullptr,
                                                   qlr::Rect2D{0.0f, 0.0f, 100.0f, 40.0f}, 0, 0xFFFFFFFFu, 0);
        marker.Project(view, c.point, true, true, false, 3.0f);
        const qlr::Vector3 at = marker.PlaceLabel(label);
        EXPECT_FLOAT_EQ(at.x, c.x);
        EXPECT_FLOAT_EQ(at.y, c.y);
        EXPECT_FLOAT_EQ(label->GetPos().x, c.x);
        EXPECT_FLOAT_EQ(label->GetPos().y, c.y);
        EXPECT_FLOAT_EQ(label->GetViewZ(), 3.0f);
    }
}

// Ahead of the camera the depth is the distance past the stereo screen;
// beside or behind it none; between, the eighth power of the blend.
TEST_F(HudMarkerTest, ViewDepthFollowsTheAngleToTheCameraAxis)
{
    view.cameraPosition = qlr::Vector3(10.0f, 20.0f, 0.0f);
    view.stereoDistance = 10.0f;
    const float side = std::sqrt(1.0f - 0.225f * 0.225f);
    struct Case {
        const char* what;
        qlr::Vector3 direction;
        float depth;
    } cases[] = {
        {"ahead", {1, 0, 0}, 90.0f},          {"c = 0.4", {0.4f, std::sqrt(1.0f - 0.16f), 0}, 90.0f},
        {"at right angles", {0, 1, 0}, 0.0f}, {"c = 0.05", {0.05f, std::sqrt(1.0f - 0.0025f), 0}, 0.0f},
        {"behind", {-1, 0, 0}, 0.0f},         {"c = 0.225", {0.225f, side, 0}, std::pow(0.5f, 8.0f) * 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(HudMarker::ViewDepth(view, view.cameraPosition + c.direction * 100.0f), c.depth, 1e-3f);
    }
    EXPECT_FLOAT_EQ(HudMarker::ViewDepth(view, view.cameraPosition + qlr::Vector3(5, 0, 0)), 0.0f)
        << "nearer than the stereo screen";
    EXPECT_FLOAT_EQ(HudMarker::ViewDepth(view, view.cameraPosition), 0.0f) << "at the camera itself";
}

// ---- entity markers

namespace {

class MarkerHostFake : public HudMarkerHost {
public:
    Side GetOwnerSide(const qlr::Entity* entity) const override
    {
        auto found = entity ? sides.find(entity->GetSerial()) : sides.end();
        return found == sides.end() ? SIDE_NONE : found->second;
    }
    bool IsStatic(const qlr::Entity* entity) const override { return entity && statics.count(entity->GetSerial()) != 0; }
    qlr::Vector3 GetHudPoint(const qlr::Entity*) const override { return hudPoint; }
    qlr::IWidgetManager* GetWidgets() override { return widgets; }
    qlr::Widget* GetMarkerParent() override { return nullptr; }
    void SetRadarIcon(qlr::Entity* entity, bool shown) override
    {
        if (!entity)
            return;
        if (shown)
            icons.insert(entity->GetSerial());
        else
            icons.erase(entity->GetSerial());
        ++iconCalls;
    }
    bool HasRadarIcon(const qlr::Entity* entity) const override { return entity && icons.count(entity->GetSerial()) != 0; }

    qlr::IWidgetManager* widgets = nullptr;
    // By the entities' serials.
    std::map<unsigned, Side> sides;
    std::set<unsigned> statics;
    std::set<unsigned> icons;
    int iconCalls = 0;
    qlr::Vector3 hudPoint{0, 0, 0};
};

class TargetMarkerTest : public HudTest {
protected:
    void SetUp() override
    {
        HudTest::SetUp();
        host.widgets = widgets.get();
        rizir = std::make_unique<game::Rizir>(nullptr, nullptr);
        roridu = std::make_unique<game::Roridu>(nullptr, nullptr);
    }
    void DropObjects() override
    {
        frame.reset();
        rizir.reset();
        roridu.reset();
    }
    HudFrame& Frame()
    {
        frame = std::make_unique<HudFrame>(widgets.get(), &fake);
        frame->SetMarkerHost(&host);
        return *frame;
    }

    MarkerHostFake host;
    std::unique_ptr<game::Rizir> rizir;
    std::unique_ptr<game::Roridu> roridu;
    std::unique_ptr<HudFrame> frame;
};

} // namespace

TEST_F(TargetMarkerTest, SideColoursByOwner)
{
    const std::pair<HudMarkerHost::Side, std::uint32_t> cases[] = {
        {HudMarkerHost::SIDE_NONE, 0xFFFFFFFFu},
        {HudMarkerHost::SIDE_LOCAL, 0xFFA1E8F5u},
        {HudMarkerHost::SIDE_NEUTRAL, 0xFF808080u},
        {HudMarkerHost::SIDE_OTHER, 0xFFFF3333u},
    };
    for (const auto& [side, colour] : cases) {
        EXPECT_EQ(HudTargetMarker::SideColour(side), colour) << side;
        host.sides[roridu->GetSerial()] = side;
        HudTargetMarker marker(roridu.get(), &host);
        ASSERT_NE(marker.GetImage(), nullptr);
        EXPECT_EQ(marker.GetImage()->GetColor(), colour) << side;
    }
}

// A building gets no image and stays out of the overlay, but its radar icon
// still comes and goes, and goes with the marker.
TEST_F(TargetMarkerTest, ABuildingHasNoImageButARadarIcon)
{
    qlr::Entity building;
    {
        HudTargetMarker marker(&building, &host);
        EXPECT_EQ(marker.GetImage(), nullptr);
        EXPECT_EQ(marker.GetImagesMade(), 0);
        EXPECT_EQ(marker.GetFlags(), HudEntityMarker::SIGHTED_COPY | HudEntityMarker::RADAR_OPTION);
        marker.SetOnRadar(true);
        EXPECT_EQ(host.icons.count(building.GetSerial()), 1u);
        marker.SetSighted(true);
        EXPECT_EQ(marker.GetFlags() & (HudEntityMarker::SIGHTED | HudEntityMarker::SIGHTED_COPY),
                  HudEntityMarker::SIGHTED | HudEntityMarker::SIGHTED_COPY);
        marker.SetSighted(false);
        EXPECT_EQ(marker.GetFlags() & HudEntityMarker::SIGHTED_COPY, 0u);
    }
    EXPECT_EQ(host.icons.count(building.GetSerial()), 0u) << "the icon goes with the marker";

    host.statics.insert(building.GetSerial());
    HudTargetMarker fixed(&building, &host);
    EXPECT_EQ(fixed.GetOptions() & HudTargetMarker::STAYS_SIGHTED, HudTargetMarker::STAYS_SIGHTED);
    fixed.SetFlag(HudEntityMarker::RADAR_OPTION, false);
    const int calls = host.iconCalls;
    fixed.SetOnRadar(true);
    EXPECT_EQ(host.iconCalls, calls) << "without the radar option no icon is asked for";
}

// A Rizir shows the air target frame, hidden and unturned until the overlay
// places it; selecting it loads the selected air frame, selecting a Roridu
// then reloads the ground one into the same image.
TEST_F(TargetMarkerTest, SelectionReloadsTheImageByKind)
{
    host.sides[rizir->GetSerial()] = HudMarkerHost::SIDE_OTHER;
    HudTargetMarker marker(rizir.get(), &host);
    ASSERT_NE(marker.GetImage(), nullptr);
    EXPECT_EQ(marker.GetImageName(), "set:vhgui_quellar image:HudAirTarget");
    EXPECT_FALSE(marker.GetImage()->IsVisible());
    EXPECT_FALSE(marker.GetMarker().GetRotate());
    EXPECT_EQ(marker.GetImage()->GetColor(), 0xFFFF3333u);
    EXPECT_EQ(marker.GetFlags() & HudEntityMarker::OVERLAY_OPTION, HudEntityMarker::OVERLAY_OPTION);

    HudTargetMarker roriduMarker(roridu.get(), &host);
    EXPECT_EQ(roriduMarker.GetImageName(), "set:vhgui_quellar image:HudGroundTarget");

    HudFrame& f = Frame();
    marker.ShowSelection(true);
    HudTargetMarker& selection = f.GetSelectionMarker();
    EXPECT_EQ(selection.GetEntity(), rizir.get());
    EXPECT_EQ(selection.GetImageName(), "set:vhgui_quellar image:HudAirTargetSelected");
    qlr::ImageWidget* image = selection.GetImage();
    roriduMarker.ShowSelection(true);
    EXPECT_EQ(selection.GetEntity(), roridu.get());
    EXPECT_EQ(selection.GetImageName(), "set:vhgui_quellar image:HudGroundTargetSelected");
    EXPECT_EQ(selection.GetImage(), image);
    EXPECT_EQ(selection.GetImagesMade(), 1);
    roriduMarker.ShowSelection(false);
    EXPECT_EQ(selection.GetEntity(), nullptr);
    EXPECT_EQ(selection.GetImageName(), "set:vhgui_quellar image:HudGroundTargetSelected")
        << "dropping the entity leaves the image";
}

// Locking the same unit again changes nothing; losing the lock drops the
// entity and stops the pulse; a deleted entity is dropped by the frame.
TEST_F(TargetMarkerTest, LockingTwiceRecreatesNothing)
{
    HudFrame& f = Frame();
    host.sides[rizir->GetSerial()] = HudMarkerHost::SIDE_NEUTRAL;
    HudTargetMarker marker(rizir.get(), &host);
    f.StartLockPulse();
    marker.ShowLock(true);
    HudTargetMarker& lock = f.GetLockMarker();
    EXPECT_EQ(lock.GetEntity(), rizir.get());
    EXPECT_EQ(lock.GetImageName(), "set:vhgui_quellar image:HudLock");
    ASSERT_NE(lock.GetImage(), nullptr);
    EXPECT_EQ(lock.GetImage()->GetColor(), 0xFF808080u);

    host.sides[rizir->GetSerial()] = HudMarkerHost::SIDE_OTHER;
    marker.ShowLock(true);
    EXPECT_EQ(lock.GetImagesMade(), 1);
    EXPECT_EQ(lock.GetImage()->GetColor(), 0xFF808080u) << "the same unit is not recoloured";

    marker.ShowLock(false);
    EXPECT_EQ(lock.GetEntity(), nullptr);
    EXPECT_FALSE(f.IsLockPulseRunning());

    marker.ShowLock(true);
    EXPECT_EQ(lock.GetImagesMade(), 1) << "a later lock reuses the image";
    EXPECT_EQ(lock.GetImage()->GetColor(), 0xFFFF3333u);
    f.OnEntityDeleted(rizir.get());
    EXPECT_EQ(lock.GetEntity(), nullptr);
}

// For the overlay the marker goes to its entity's HUD point at the
// distance from the camera, hidden when off screen; a change of owner
// recolours the image and a shown radar icon.
TEST_F(TargetMarkerTest, ProjectionAndOwnerChange)
{
    HudViewFake view;
    view.cameraPosition = qlr::Vector3(640, 360 - 30, 0.5f + 40);
    host.hudPoint = qlr::Vector3(640, 360, 0.5f);
    HudTargetMarker marker(rizir.get(), &host);
    marker.Project(view);
    EXPECT_TRUE(marker.GetMarker().IsOnScreen());
    EXPECT_TRUE(marker.GetImage()->IsVisible());
    EXPECT_FLOAT_EQ(marker.GetImage()->GetViewZ(), 50.0f);
    host.hudPoint = qlr::Vector3(-40, 360, 0.5f);
    marker.Project(view);
    EXPECT_FALSE(marker.GetImage()->IsVisible());

    marker.SetOnRadar(true);
    marker.SetFlag(HudEntityMarker::RADAR_ICON, true);
    const int calls = host.iconCalls;
    host.sides[rizir->GetSerial()] = HudMarkerHost::SIDE_LOCAL;
    marker.OnOwnerChanged();
    EXPECT_EQ(marker.GetImage()->GetColor(), 0xFFA1E8F5u);
    EXPECT_GT(host.iconCalls, calls);
    EXPECT_EQ(host.icons.count(rizir->GetSerial()), 1u);
    host.sides.erase(rizir->GetSerial());
    marker.OnOwnerChanged();
    EXPECT_EQ(marker.GetImage()->GetColor(), 0xFFFFFFFFu) << "white without an owner";
}
