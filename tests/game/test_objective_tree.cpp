// The objective tree: hidden objectives never listed (nor what lies under
// them), sub-objectives only under an expanded parent in tree mode,
// collapsing that removes the descendants alone, the expanded state kept on
// the objectives in tree mode and on the rows in list mode, indents, the
// optional suffix, shades, marks, expand indicators, the current
// objective's colour, the row toggles of the double click, the controller
// and the focus, and the rows of objectives that go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/GUI/ObjectiveEntryItem.h"
#include "ZeveDed/GUI/ObjectiveTreeRow.h"
#include "ZeveDed/GUI/ObjectiveTreeWidget.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/ObjectiveList.h"
#include "ZeveDed/Strategy/ObjectiveSession.h"
#include "list_widget_fixture.h"
#include "support/bench_game.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_richtextwidget.h"

namespace objtreetest {

using namespace listwidgets;

namespace {

// A game whose campaign names a current objective.
class CampaignGame : public IdleGame, public ObjectiveSession {
public:
    void OnObjectiveAdded(Objective*) override {}
    void OnObjectiveCompleted(Objective*) override {}
    void OnObjectiveFailed(Objective*) override {}
    const qlr::Instance* GetShiplogObjective() override { return current; }
    const qlr::Instance* current = nullptr;
};

struct ObjectiveTreeList : ListFixture {
    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        static InstanceFactory<ObjectiveTreeWidget> factory("ObjectiveTreeWidget");
        manager->GetFactories().Register(factory);
        WriteImageSet({"MarkDone", "MarkFailed", "ObjectivesPanelRollUp", "ObjectivesPanelRollDown"});
        // A { A1 { A1a done, A1b }, A2 failed }, B optional, H hidden { H1 }.
        a = objectives.Create(nullptr, "A", "", Objective::StatusActive, false, 1, nullptr);
        a1 = objectives.Create(a, "A1", "", Objective::StatusActive, false, 2, nullptr);
        a1a = objectives.Create(a1, "A1a", "", Objective::StatusCompleted, false, 3, nullptr);
        a1b = objectives.Create(a1, "A1b", "", Objective::StatusActive, false, 4, nullptr);
        a2 = objectives.Create(a, "A2", "", Objective::StatusFailed, false, 5, nullptr);
        b = objectives.Create(nullptr, "B", "", Objective::StatusActive, true, 6, nullptr);
        h = objectives.Create(nullptr, "H", "", Objective::StatusHidden, false, 7, nullptr);
        h1 = objectives.Create(h, "H1", "", Objective::StatusActive, false, 8, nullptr);
        SetGame(&game);
    }
    void TearDown() override
    {
        SetGame(nullptr);
        ListFixture::TearDown();
        objectives.Clear();
    }
    ObjectiveTreeWidget* Tree(bool treeMode, float height = 200)
    {
        auto* tree = MakeList<ObjectiveTreeWidget>("ObjectiveTreeWidget", height);
        tree->SetObjectiveList(&objectives);
        tree->SetTreeMode(treeMode);
        SetTemplates(tree,
                     RowTemplate("ObjectivesItem", Part("ImageWidget", "ObjectivesItemStatusMark") +
                                                       Part("ImageWidget", "ObjectivesItemExpandIndicator")),
                     "ObjectivesItem");
        return tree;
    }
    // The owning screen's way: every root that may be added.
    void AddRoots(ObjectiveTreeWidget* tree)
    {
        for (size_t i = 0; i < objectives.Count(); ++i)
            if (Objective* o = objectives.Get(i); !o->GetParent() && tree->CanAdd(o))
                tree->AddObjective(o, false, false);
        tree->UpdateLayout();
    }
    static std::string Titles(const ObjectiveTreeWidget* tree)
    {
        std::string out;
        for (uint i = 0; i < tree->GetNumItems(); ++i)
            out += std::string(i ? " " : "") +
                   static_cast<const ObjectiveEntryItem*>(tree->GetItem(i))->GetObjective()->GetTitle();
        return out;
    }
    int RowOf(const ObjectiveTreeWidget* tree, const Objective* o) const
    {
        for (uint i = 0; i < tree->GetNumItems(); ++i)
            if (static_cast<const ObjectiveEntryItem*>(tree->GetItem(i))->GetObjective() == o)
                return int(i);
        return -1;
    }
    static const char* ImageOf(const ImageWidget* image)
    {
        if (!image->IsVisible())
            return "-";
        const ImageDef* def = image->GetImageDef(0);
        return def && def->name ? def->name : "?";
    }

    ObjectiveList objectives;
    CampaignGame game;
    Objective *a = nullptr, *a1 = nullptr, *a1a = nullptr, *a1b = nullptr, *a2 = nullptr, *b = nullptr, *h = nullptr,
              *h1 = nullptr;
};

} // namespace

// Status 0 is never listed, nor its sub-objectives through it; in tree mode
// a sub-objective under a collapsed (or unlisted) parent is refused.
TEST_F(ObjectiveTreeList, HiddenObjectivesAndThoseUnderClosedParentsAreNotListed)
{
    ObjectiveTreeWidget* tree = Tree(true);
    AddRoots(tree);
    EXPECT_EQ(Titles(tree), "A B");
    EXPECT_FALSE(tree->CanAdd(h));
    EXPECT_FALSE(tree->CanAdd(a)) << "listed already";
    EXPECT_EQ(tree->AddObjective(a1, true, false), -1) << "A is collapsed";
    EXPECT_EQ(tree->AddObjective(h1, true, false), -1) << "H is not listed";
    EXPECT_EQ(tree->AddObjective(h, true, true), -1) << "hidden";
    EXPECT_EQ(Titles(tree), "A B");
    tree->ExpandAll(true);
    EXPECT_EQ(Titles(tree), "A A1 A1a A1b A2 B");
    EXPECT_EQ(tree->FindObjectiveItem(h1), nullptr);
    // Indents grow with the depth in the list: 22 pixels a level.
    EXPECT_EQ(tree->GetRow(RowOf(tree, a1a))->root->GetRect().x, 44.0f);
    EXPECT_EQ(tree->GetRow(RowOf(tree, a1))->root->GetRect().x, 22.0f);
    EXPECT_EQ(tree->GetRow(RowOf(tree, a1))->root->GetRect().width, 178.0f);
    EXPECT_EQ(tree->GetRow(RowOf(tree, b))->root->GetRect().x, 0.0f);
}

// Collapsing a row two levels deep removes its descendants alone; the state
// lives on the objectives, so another tree opens the same way, and opening
// again brings the rows back in their order.
TEST_F(ObjectiveTreeList, CollapsingRemovesTheDescendantsOnlyAndTheStateStaysOnTheObjectives)
{
    ObjectiveTreeWidget* tree = Tree(true);
    AddRoots(tree);
    tree->ExpandAll(true);
    tree->Collapse(uint(RowOf(tree, a1)));
    EXPECT_EQ(Titles(tree), "A A1 A2 B");
    EXPECT_FALSE(a1->IsExpanded());
    tree->Expand(uint(RowOf(tree, a1)), true);
    EXPECT_EQ(Titles(tree), "A A1 A1a A1b A2 B");
    tree->ToggleRow(0);
    EXPECT_EQ(Titles(tree), "A B");
    EXPECT_TRUE(a1->IsExpanded()) << "a collapsed ancestor leaves the descendants' state";

    ObjectiveTreeWidget* other = Tree(true);
    a->SetExpanded(true);
    other->AddObjective(a, true, a->IsExpanded());
    EXPECT_EQ(Titles(other), "A A1 A1a A1b A2");

    // Opening down to an objective from nothing.
    for (Objective* o : {a, a1, a1a, a1b, a2, b})
        o->SetExpanded(false);
    other->ClearItems();
    other->ExpandTo(a1b);
    EXPECT_EQ(Titles(other), "A A1 A1a A1b A2");
}

// In list mode the rows keep their own state, and a filter lists only its
// objectives, the indent counting listed ancestors only.
TEST_F(ObjectiveTreeList, ListModeKeepsItsOwnStateAndTheFilter)
{
    ObjectiveTreeWidget* tree = Tree(false);
    tree->SetFilter({a1, a1a});
    EXPECT_FALSE(tree->CanAdd(a));
    EXPECT_EQ(tree->AddObjective(a1, true, true), 0);
    EXPECT_EQ(Titles(tree), "A1") << "the expand flag opens nothing in list mode";
    tree->Expand(0, true);
    EXPECT_EQ(Titles(tree), "A1 A1a");
    EXPECT_FALSE(a1->IsExpanded()) << "the objective's own state is left alone";
    EXPECT_EQ(tree->GetItemIndent(0), 0.0f);
    EXPECT_EQ(tree->GetItemIndent(1), 22.0f);
    tree->ToggleRow(0);
    EXPECT_EQ(Titles(tree), "A1");
    tree->SetFilter({});
    EXPECT_TRUE(tree->CanAdd(a));
}

// An optional objective reads as "%1%2" of its title and the localised
// suffix; another as its title.
TEST_F(ObjectiveTreeList, AnOptionalObjectiveReadsAsItsTitleWithTheSuffix)
{
    ObjectiveTreeWidget* tree = Tree(true);
    const struct {
        Objective* objective;
        const char* text;
        std::vector<std::string> params;
    } cases[] = {
        {b, "%1%2", {"B", "#obj_objective_optional_extension"}},
        {a, "A", {}},
    };
    for (const auto& c : cases) {
        ObjectiveEntryItem item(c.objective, tree);
        qlr::String text;
        item.GetText(text);
        EXPECT_STREQ(text.cstr(), c.text);
        FlexibleListboxItem::ParamScratch scratch;
        const char* const* params = item.GetParams(scratch);
        std::vector<std::string> got;
        for (const char* const* p = params; p && *p; ++p)
            got.push_back(*p);
        EXPECT_EQ(got, c.params) << c.text;
        EXPECT_EQ(item.GetLineCount(), 1u);
    }
}

// Shades alternate between visible siblings and between a parent and its
// first child; done and failed objectives show their marks, parents their
// indicator; the current objective's text is (255, 255, 172, 9) whatever
// its shade.
TEST_F(ObjectiveTreeList, RowsShowShadesMarksIndicatorsAndTheCurrentObjective)
{
    game.current = a1b;
    ObjectiveTreeWidget* tree = Tree(true);
    AddRoots(tree);
    tree->ExpandAll(true);
    const struct {
        Objective* objective;
        bool shaded;
        const char* mark;
        const char* indicator;
        uint text;
    } rows[] = {
        {a, false, "-", "ObjectivesPanelRollUp", ObjectiveTreeWidget::PlainText},
        {a1, true, "-", "ObjectivesPanelRollUp", ObjectiveTreeWidget::ShadedText},
        {a1a, false, "MarkDone", "-", ObjectiveTreeWidget::PlainText},
        {a1b, true, "-", "-", ObjectiveTreeWidget::CurrentText},
        {a2, false, "MarkFailed", "-", ObjectiveTreeWidget::PlainText},
        {b, true, "-", "-", ObjectiveTreeWidget::ShadedText},
    };
    for (const auto& r : rows) {
        const int index = RowOf(tree, r.objective);
        ASSERT_GE(index, 0) << r.objective->GetTitle();
        auto* row = static_cast<ObjectiveTreeRow*>(tree->GetRow(uint(index)));
        ASSERT_EQ(row->itemIndex, index);
        EXPECT_EQ(r.objective->GetShading(), r.shaded) << r.objective->GetTitle();
        EXPECT_STREQ(ImageOf(row->statusMark), r.mark) << r.objective->GetTitle();
        EXPECT_STREQ(ImageOf(row->expandIndicator), r.indicator) << r.objective->GetTitle();
        EXPECT_EQ(row->message->GetTextSegment(0)->colour & 0xFFFFFFu, r.text & 0xFFFFFFu) << r.objective->GetTitle();
        EXPECT_EQ(row->messageBack->GetColor(), r.shaded ? ObjectiveTreeWidget::ShadedBack : ObjectiveTreeWidget::PlainBack)
            << r.objective->GetTitle();
        EXPECT_EQ(row->root->GetUserData(), reinterpret_cast<void*>(intptr_t(index)));
    }
    tree->Collapse(uint(RowOf(tree, a1)));
    tree->UpdateLayout();
    EXPECT_STREQ(ImageOf(static_cast<ObjectiveTreeRow*>(tree->GetRow(1))->expandIndicator), "ObjectivesPanelRollDown");
}

// The focus selects the first row when none is; a double click and the
// controller's accept press toggle the selected row; a release or another
// control does not.
TEST_F(ObjectiveTreeList, TheSelectedRowTogglesByDoubleClickAndController)
{
    ObjectiveTreeWidget* tree = Tree(true);
    AddRoots(tree);
    EXPECT_FALSE(tree->OnDoubleClick(WidgetEventMouseDoubleClick(tree, 0, 0, 0))) << "nothing selected";
    tree->OnFocus(WidgetEventFocus(tree, 0, 0, nullptr));
    EXPECT_EQ(tree->GetSelectedRow(), 0);
    EXPECT_TRUE(tree->OnDoubleClick(WidgetEventMouseDoubleClick(tree, 0, 0, 0)));
    EXPECT_EQ(Titles(tree), "A A1 A2 B");
    const struct {
        uint code;
        int value;
        const char* titles;
    } presses[] = {
        {20, 1, "A A1 A2 B"}, // a release
        {19, -1, "A A1 A2 B"},
        {20, -1, "A B"},
        {20, -1, "A A1 A2 B"},
    };
    for (const auto& p : presses) {
        tree->SetSelected(0, 0);
        tree->OnController(WidgetEventController(tree, p.code, p.value));
        EXPECT_EQ(Titles(tree), p.titles) << p.code << " " << p.value;
    }
    tree->Enable(false);
    tree->SetSelected(0, 0);
    tree->OnController(WidgetEventController(tree, 20, -1));
    EXPECT_EQ(Titles(tree), "A A1 A2 B") << "a disabled tree";
}

// A template without the status mark and with an indicator that is no
// image lists the objectives all the same, the parts left alone.
TEST_F(ObjectiveTreeList, TemplatesWithoutTheMarkOrIndicatorStillListTheObjectives)
{
    auto* tree = MakeList<ObjectiveTreeWidget>("ObjectiveTreeWidget", 200);
    tree->SetTreeMode(true);
    SetTemplates(tree, RowTemplate("ObjectivesItem", Part("Widget", "ObjectivesItemExpandIndicator")),
                 "ObjectivesItem");
    AddRoots(tree);
    tree->ExpandAll(true);
    EXPECT_EQ(Titles(tree), "A A1 A1a A1b A2 B");
    EXPECT_EQ(Rows(tree), "0@0:20 1@20:20 2@40:20 3@60:20 4@80:20 5@100:20 ");
    auto* row = static_cast<ObjectiveTreeRow*>(tree->GetRow(0));
    EXPECT_EQ(row->statusMark, nullptr);
    EXPECT_EQ(row->expandIndicator, nullptr);
}

// Objectives that go while listed (a load or a new session clears them):
// their rows drop at the next operation on the rows, the passes between
// read none of them, and a filter that named one never takes another
// objective for it, wherever the new one lies in memory.
TEST_F(ObjectiveTreeList, RowsOfObjectivesThatGoDropAndTheFilterForgetsThem)
{
    ObjectiveTreeWidget* tree = Tree(true);
    AddRoots(tree);
    auto later = std::make_unique<ObjectiveList>();
    Objective* c = later->Create(nullptr, "C", "", Objective::StatusActive, false, 9, nullptr);
    later->Create(c, "C1", "", Objective::StatusActive, false, 10, nullptr);
    ASSERT_EQ(tree->AddObjective(c, true, true), 2);
    EXPECT_EQ(Titles(tree), "A B C C1");
    const uint32_t serial = c->GetSerial();
    later.reset();
    EXPECT_EQ(Objective::FindBySerial(serial), nullptr);

    // Laid out and coloured with the rows still there: nothing is read.
    tree->UpdateLayout();
    EXPECT_EQ(tree->GetNumItems(), 4u);
    tree->ToggleRow(0);
    EXPECT_EQ(Titles(tree), "A A1 A2 B");
    EXPECT_EQ(tree->DropGoneObjectives(), 0u);

    // The filter holds its objectives by serial.
    ObjectiveTreeWidget* list = Tree(false);
    auto gone = std::make_unique<Objective>(nullptr, "X", "", Objective::StatusActive, false, 11, nullptr);
    list->SetFilter({b, gone.get()});
    gone.reset();
    const auto next = std::make_unique<Objective>(nullptr, "Y", "", Objective::StatusActive, false, 12, nullptr);
    EXPECT_TRUE(list->IsShown(b));
    EXPECT_FALSE(list->IsShown(a));
    EXPECT_FALSE(list->IsShown(next.get()));
    EXPECT_NE(next->GetSerial(), serial);
}

} // namespace objtreetest
