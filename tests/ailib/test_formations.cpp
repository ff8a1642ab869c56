// Formations: what the formations file gives (and the elements it skips),
// the first formation that fits a group, the slots its units take, the
// references the slots hold, and the library's life with its holders.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AILib/FormationHolder.h"
#include "AILib/FormationLibrary.h"
#include "AILib/FormationMember.h"
#include "common/qlr_stream.h"
#include "support/fs_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"

namespace {

class FormationUnit : public FormationMember {
public:
    explicit FormationUnit(float x = 0.0f) : position(x, 0.0f, 0.0f) {}
    void AddFormationRef() override { ++refs; }
    void ReleaseFormationRef() override { --refs; }
    void GetPositionLocked(qlr::Vector3& out) const override { out = position; }
    void GetDirectionLocked(qlr::Vector3& out) const override { out = direction; }

    qlr::Vector3 position;
    qlr::Vector3 direction{0.0f, 1.0f, 0.0f};
    int refs = 0;
};

size_t ReadText(FormationLibrary& library, const std::string& text)
{
    qlr::CBufferInputStream stream(text.data(), static_cast<int>(text.size()));
    return library.Read(stream);
}

std::vector<FormationMember*> Units(std::vector<FormationUnit>& units, size_t count)
{
    std::vector<FormationMember*> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(&units[i]);
    return out;
}

// Slot lines of n slots, the k-th at (k, 2k, 0).
std::string Slots(int n)
{
    std::string text;
    for (int k = 0; k < n; ++k)
        text += "<slot x=\"" + std::to_string(k) + "\" y=\"" + std::to_string(2 * k) + "\" z=\"0\"/>";
    return text;
}

// ---- the file

TEST(Formations, TheFileGivesFormationsInOrderAndSkipsBadElements)
{
    struct Case {
        const char* what;
        std::string text;
        // Per formation read: id, slot count.
        std::vector<std::pair<int, int>> formations;
        size_t warnings;
    };
    const Case cases[] = {
        {"two formations", "<f><formation id=\"3\" coherence=\"2\">" + Slots(2) +
                               "</formation><formation id=\"1\" coherence=\"4\">" + Slots(3) + "</formation></f>",
         {{3, 2}, {1, 3}}, 0},
        {"no id", "<f><formation coherence=\"2\">" + Slots(2) + "</formation><formation id=\"7\" coherence=\"1\"/></f>",
         {{7, 0}}, 1},
        {"no coherence", "<f><formation id=\"2\">" + Slots(1) + "</formation></f>", {}, 1},
        {"an empty id", "<f><formation id=\"\" coherence=\"2\">" + Slots(1) + "</formation></f>", {}, 1},
        {"a slot without z", "<f><formation id=\"2\" coherence=\"2\"><slot x=\"1\" y=\"1\"/>" + Slots(2) +
                                 "</formation></f>",
         {{2, 2}}, 1},
        {"slots without x or y", "<f><formation id=\"2\" coherence=\"2\"><slot y=\"1\" z=\"1\"/><slot x=\"1\" z=\"1\"/>"
                                 "</formation></f>",
         {{2, 0}}, 2},
        {"other elements", "<f><group id=\"1\" coherence=\"2\"/><formation id=\"4\" coherence=\"2\"><point/>" +
                               Slots(1) + "</formation></f>",
         {{4, 1}}, 0},
        {"not a document", "<f><formation id=\"1\"", {}, 1},
        {"nothing", "", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormationLibrary library("test.xml");
        LogCapture log;
        EXPECT_EQ(ReadText(library, c.text), c.formations.size());
        ASSERT_EQ(library.GetFormations().size(), c.formations.size());
        for (size_t i = 0; i < c.formations.size(); ++i) {
            const Formation& formation = *library.GetFormations()[i];
            EXPECT_EQ(formation.GetId(), c.formations[i].first);
            ASSERT_EQ(formation.GetSlotCount(), c.formations[i].second);
            EXPECT_EQ(formation.GetLeaderSlot(), 0);
            // Skipped slots take no number.
            for (int k = 0; k < formation.GetSlotCount(); ++k) {
                EXPECT_EQ(formation.GetSlots()[k].index, k);
                EXPECT_EQ(formation.GetSlots()[k].offset.x, static_cast<float>(k));
                EXPECT_EQ(formation.GetSlots()[k].offset.y, static_cast<float>(2 * k));
            }
        }
        EXPECT_EQ(log.lines.size(), c.warnings);
        for (const std::string& line : log.lines)
            EXPECT_NE(line.find("test.xml"), std::string::npos) << line;
    }
}

TEST(Formations, TheShippedFileHasFormationsThatTakeSmallGroups)
{
    FormationLibrary library(std::string(QLR_TEST_DATA_DIR) + "/../../data/scripts/formations.xml");
    LogCapture log;
    ASSERT_GT(library.Load(), 0u);
    EXPECT_TRUE(log.lines.empty());
    std::vector<FormationUnit> units(8);
    FormationHolder holder(library);
    for (size_t count = 1; count <= units.size(); ++count) {
        SCOPED_TRACE(count);
        EXPECT_TRUE(holder.Assign(Units(units, count), {}, -1));
    }
}

// ---- assignment

class FormationAssign : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In file order: id 1 with 4 slots, id 2 with 3, id 1 with 6, id 3
        // with 2 (coherence 2).
        ASSERT_EQ(ReadText(library, "<f><formation id=\"1\" coherence=\"1\">" + Slots(4) +
                                        "</formation><formation id=\"2\" coherence=\"3\">" + Slots(3) +
                                        "</formation><formation id=\"1\" coherence=\"5\">" + Slots(6) +
                                        "</formation><formation id=\"3\" coherence=\"2\">" + Slots(2) +
                                        "</formation></f>"),
                  4u);
        // The library keeps its formations while a holder lives.
        keeper = std::make_unique<FormationHolder>(library);
    }

    FormationLibrary library{"assign.xml"};
    std::vector<FormationUnit> units{FormationUnit(10.0f), FormationUnit(20.0f), FormationUnit(30.0f),
                                     FormationUnit(40.0f), FormationUnit(50.0f), FormationUnit(60.0f),
                                     FormationUnit(70.0f)};
    std::unique_ptr<FormationHolder> keeper;
};

TEST_F(FormationAssign, TheFirstFormationThatFitsIsTaken)
{
    struct Case {
        size_t units;
        int id;
        bool assigned;
        size_t slots; // of the formation taken
        float coherenceSquared;
    };
    const Case cases[] = {
        {1, -1, true, 4, 32.0f * 32.0f},
        {4, -1, true, 4, 32.0f * 32.0f},
        // 4 slots cannot take 5 units: the next that can.
        {5, -1, true, 6, 160.0f * 160.0f},
        {3, 2, true, 3, 96.0f * 96.0f},
        {4, 2, false, 0, 0.0f},
        {5, 1, true, 6, 160.0f * 160.0f},
        {2, 3, true, 2, 4096.0f},
        {7, -1, false, 0, 0.0f},
        {1, 9, false, 0, 0.0f},
        {0, -1, false, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.units << " units, id " << c.id);
        FormationHolder holder(library);
        EXPECT_EQ(holder.Assign(Units(units, c.units), {}, c.id), c.assigned);
        const FormationAssignment* assignment = holder.GetAssignment();
        if (!c.assigned) {
            EXPECT_EQ(assignment, nullptr);
            continue;
        }
        ASSERT_NE(assignment, nullptr);
        EXPECT_EQ(assignment->GetSlotCount(), c.slots);
        EXPECT_EQ(assignment->GetFreeSlotCount(), c.slots - c.units);
        EXPECT_TRUE(assignment->CanTake(c.slots - c.units));
        EXPECT_FALSE(assignment->CanTake(c.slots - c.units + 1));
        EXPECT_EQ(assignment->GetCoherenceDistanceSquared(), c.coherenceSquared);
    }
}

// Where a slot's unit stands along x (-1 for none): the fixture's units
// all stand apart.
float XOf(const FormationMember* member)
{
    if (!member)
        return -1.0f;
    qlr::Vector3 at;
    member->GetPositionLocked(at);
    return at.x;
}

TEST_F(FormationAssign, UnitsFillTheSlotsInOrderUnderTheFirstAsLeader)
{
    FormationHolder holder(library);
    // Members first, then newcomers; a unit named twice is placed once.
    ASSERT_TRUE(holder.Assign({&units[1], &units[0]}, {&units[2], &units[1]}, -1));
    const FormationAssignment& assignment = *holder.GetAssignment();
    ASSERT_EQ(assignment.GetSlotCount(), 4u);
    EXPECT_EQ(assignment.GetFreeSlotCount(), 1u);
    const auto& slots = assignment.GetSlots();
    const FormationUnit* expected[] = {&units[1], &units[0], &units[2], nullptr};
    for (size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(i);
        const FormationSlot& slot = *slots[i];
        EXPECT_EQ(slot.GetIndex(), static_cast<int>(i));
        EXPECT_EQ(XOf(slot.GetUnit()), XOf(expected[i]));
        EXPECT_EQ(slot.IsTaken(), expected[i] != nullptr);
        EXPECT_TRUE(slot.GetFlags() & FormationSlot::kSetUp);
        EXPECT_EQ(slot.IsLeader(), i == 0);
        if (i == 0 || !expected[i]) {
            EXPECT_EQ(slot.GetLeader(), nullptr);
        } else {
            ASSERT_NE(slot.GetLeader(), nullptr);
            EXPECT_EQ(slot.GetLeader()->GetIndex(), 0) << "the first slot leads";
        }
        EXPECT_EQ(slot.value, -1.0f);
    }
    EXPECT_EQ(assignment.GetLeaderIndex(), 0);
    EXPECT_EQ(units[0].refs, 1);
    EXPECT_EQ(units[1].refs, 1);
    EXPECT_EQ(units[2].refs, 1);
    // The leader's position and heading are those of the leader's unit.
    qlr::Vector3 position, direction;
    assignment.GetLeaderPosition(position);
    assignment.GetLeaderDirection(direction);
    EXPECT_EQ(position.x, 20.0f);
    EXPECT_EQ(direction.y, 1.0f);
    // Offsets reach (3, 6) at most: the box is that length around.
    qlr::AAB bounds;
    assignment.GetBounds(bounds);
    const float reach = std::sqrt(45.0f);
    EXPECT_FLOAT_EQ(bounds.max.x, reach);
    EXPECT_FLOAT_EQ(bounds.min.y, -reach);
    EXPECT_EQ(bounds.min.z, 0.0f);
    EXPECT_EQ(bounds.max.z, 0.0f);
}

TEST_F(FormationAssign, AFailedAssignKeepsTheLastAndReferencesGoWithTheAssignment)
{
    {
        FormationHolder holder(library);
        ASSERT_TRUE(holder.Assign(Units(units, 2), {}, 3));
        EXPECT_EQ(holder.GetAssignment()->GetSlotCount(), 2u);
        EXPECT_FALSE(holder.Assign(Units(units, 3), {}, 3));
        ASSERT_NE(holder.GetAssignment(), nullptr);
        EXPECT_EQ(holder.GetAssignment()->GetSlotCount(), 2u);
        EXPECT_EQ(units[0].refs, 1);
        EXPECT_EQ(units[2].refs, 0);
        // A new assignment lets go of the old one's units.
        ASSERT_TRUE(holder.Assign({&units[3]}, {&units[4]}, 2));
        EXPECT_EQ(units[0].refs, 0);
        EXPECT_EQ(units[3].refs, 1);
        EXPECT_EQ(units[4].refs, 1);
    }
    for (const FormationUnit& unit : units)
        EXPECT_EQ(unit.refs, 0);
}

TEST(FormationAssignmentAlone, WithoutALeaderUnitItAnswersTheDefaults)
{
    FormationAssignment assignment;
    EXPECT_EQ(assignment.GetCoherenceDistanceSquared(), 64.0f);
    qlr::Vector3 position(5.0f, 5.0f, 5.0f), direction(5.0f, 5.0f, 5.0f);
    assignment.GetLeaderPosition(position);
    assignment.GetLeaderDirection(direction);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(direction.x, 1.0f);
    EXPECT_EQ(direction.y, 0.0f);
    EXPECT_EQ(assignment.GetSlotCount(), 0u);
    EXPECT_TRUE(assignment.CanTake(0));
    EXPECT_FALSE(assignment.CanTake(1));
}

// ---- the library's life

TEST(FormationLibraryLife, TheFirstHolderLoadsTheFileAndTheLastEmptiesIt)
{
    TempFolder folder;
    const std::string path = folder.File("formations.xml");
    fsfix::Write(path, "<f><formation id=\"1\" coherence=\"2\">" + Slots(3) + "</formation></f>");
    FormationLibrary library(path);
    std::vector<FormationUnit> units(3);
    {
        FormationHolder first(library);
        EXPECT_EQ(library.GetFormations().size(), 1u);
        {
            FormationHolder second(library);
            EXPECT_EQ(library.GetHolderCount(), 2);
        }
        EXPECT_EQ(library.GetFormations().size(), 1u);
        EXPECT_TRUE(first.Assign(Units(units, 3), {}, -1));
    }
    EXPECT_TRUE(library.IsEmpty());
    EXPECT_EQ(library.GetHolderCount(), 0);
    // The next holder reads the file again, as it is now.
    fsfix::Write(path, "<f><formation id=\"1\" coherence=\"2\">" + Slots(2) + "</formation>"
                       "<formation id=\"2\" coherence=\"2\">" + Slots(4) + "</formation></f>");
    {
        FormationHolder again(library);
        EXPECT_EQ(library.GetFormations().size(), 2u);
        EXPECT_TRUE(again.Assign(Units(units, 3), {}, -1));
        EXPECT_EQ(again.GetAssignment()->GetSlotCount(), 4u);
    }
}

TEST(FormationLibraryLife, WithoutTheFileEveryAssignFails)
{
    TempFolder folder;
    FormationLibrary library(folder.File("missing.xml"));
    std::vector<FormationUnit> units(1);
    FormationHolder holder(library);
    EXPECT_TRUE(library.IsEmpty());
    EXPECT_FALSE(holder.Assign(Units(units, 1), {}, -1));
    EXPECT_EQ(holder.GetAssignment(), nullptr);
    EXPECT_EQ(units[0].refs, 0);
    // A file that appears later is read by the next holder while the
    // library is empty.
    fsfix::Write(folder.File("missing.xml"), "<f><formation id=\"0\" coherence=\"1\">" + Slots(1) + "</formation></f>");
    FormationHolder later(library);
    EXPECT_TRUE(later.Assign(Units(units, 1), {}, -1));
}

} // namespace
