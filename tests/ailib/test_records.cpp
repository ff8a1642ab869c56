// The move request's options and the navigation profile's interning: which
// fields make two profiles one, in which order they are stored, and the
// template agents' profiles.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "AILib/AITuningSet.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/MoveRequest.h"

TEST(MoveRequestRecord, DefaultsAndSetFlagsTable)
{
    const MoveRequest plain;
    EXPECT_EQ(plain.flags, 0x33);
    EXPECT_EQ(plain.firstIndex, -1);
    EXPECT_EQ(plain.secondIndex, -1);
    EXPECT_EQ(plain.threatWeight, -1.0f);

    const struct Case {
        bool weight, option4, option5;
        int first, second;
        std::uint8_t flags;
    } cases[] = {
        {false, false, false, -1, -1, 0x01}, // the game's plain requests
        {true, false, false, -1, -1, 0x03},
        {false, true, false, -1, -1, 0x11},
        {false, false, true, -1, -1, 0x21},
        {true, true, true, -1, -1, 0x33},
        {false, false, false, -1, 417, 0x01}, // the quad-tree graph's own queries
        {true, true, false, 5, 9, 0x13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        // Whatever the record held before: every bit outside the options
        // goes, bit 0 stays, the threat weight goes back to -1.
        MoveRequest request;
        request.flags = 0xFF;
        request.threatWeight = 3.5f;
        request.Set(c.weight, c.option4, c.option5, c.first, c.second);
        EXPECT_EQ(request.flags, c.flags);
        EXPECT_EQ(request.firstIndex, c.first);
        EXPECT_EQ(request.secondIndex, c.second);
        EXPECT_EQ(request.threatWeight, -1.0f);
        EXPECT_TRUE(request.Has(MoveRequest::kNodeOption));
        EXPECT_FALSE(request.Has(MoveRequest::kSkipGoalCheck | MoveRequest::kGraphQuery | 0x40 | 0x80));
    }

    MoveRequest allOn;
    allOn.Set(true, true, true, -1, -1);
    EXPECT_EQ(allOn, plain) << "a default request equals one set with every option";
}

TEST(NavigationProfileInterning, FieldsThatTakePartAndThoseThatDoNot)
{
    // Each change applied to a default profile: does the changed copy get a
    // record of its own?
    const struct Case {
        const char* field;
        void (*change)(AITuningRecord&);
        bool ownRecord;
    } cases[] = {
        {"arrival scale", [](AITuningRecord& p) { p.arrivalScale = 16.0f; }, false},
        {"search value", [](AITuningRecord& p) { p.searchValue = 64.0f; }, false},
        {"flag bit 5", [](AITuningRecord& p) { p.SetFlag(0x20, true); }, false},
        {"flag bit 7", [](AITuningRecord& p) { p.SetFlag(0x80, true); }, false},
        {"radius", [](AITuningRecord& p) { p.radius = 116.0f; }, true},
        {"movement kind", [](AITuningRecord& p) { p.movementKind = 3; }, true},
        {"third word", [](AITuningRecord& p) { p.thirdWord = 1; }, true},
        {"vertical extent", [](AITuningRecord& p) { p.verticalExtent = 48.0f; }, true},
        {"value 4", [](AITuningRecord& p) { p.value4 = 8.0f; }, true},
        {"search radius", [](AITuningRecord& p) { p.searchRadius = 320.0f; }, true},
        {"height limit", [](AITuningRecord& p) { p.heightLimit = 1600.0f; }, true},
        {"flight height", [](AITuningRecord& p) { p.flightHeight = 480.0f; }, true},
        {"value 9", [](AITuningRecord& p) { p.value9 = 2.0f; }, true},
        {"value 10", [](AITuningRecord& p) { p.value10 = 2.0f; }, true},
        {"flag bit 0", [](AITuningRecord& p) { p.SetFlag(0x01, true); }, true},
        {"flag bit 1", [](AITuningRecord& p) { p.SetFlag(0x02, false); }, true},
        {"flag bit 4", [](AITuningRecord& p) { p.SetFlag(0x10, true); }, true},
        {"agent id", [](AITuningRecord& p) { p.agentId = 4; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        AITuningSet set;
        ASSERT_NE(set.GetDefault(), nullptr);
        EXPECT_EQ(*set.GetDefault(), AITuningRecord());
        AITuningRecord changed;
        c.change(changed);
        const AITuningRecord* interned = set.Intern(changed);
        ASSERT_NE(interned, nullptr);
        EXPECT_EQ(set.GetCount(), c.ownRecord ? 2u : 1u);
        // The record stored first answers for both, with its own values.
        EXPECT_EQ(*interned, c.ownRecord ? changed : AITuningRecord());
        const AITuningRecord* again = set.Intern(changed);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(*again, *interned);
        EXPECT_EQ(set.GetCount(), c.ownRecord ? 2u : 1u) << "the same contents are stored once";
        EXPECT_EQ(*set.GetDefault(), AITuningRecord());
    }
}

TEST(NavigationProfileInterning, OrderComparesFieldsInTurnAndAgentIdsUnsigned)
{
    AITuningRecord last;
    last.agentId = -1;
    AITuningRecord four;
    four.agentId = 4;
    EXPECT_TRUE(AITuningRecord::InternBefore(four, last)) << "-1 sorts after every other id";
    EXPECT_FALSE(AITuningRecord::InternBefore(last, four));

    // An earlier field decides before a later one, whatever the later ones
    // hold.
    AITuningRecord smallKind;
    smallKind.movementKind = 1;
    smallKind.radius = 500.0f;
    smallKind.agentId = 7;
    AITuningRecord bigKind;
    bigKind.movementKind = 2;
    bigKind.radius = 1.0f;
    bigKind.agentId = 0;
    EXPECT_TRUE(AITuningRecord::InternBefore(smallKind, bigKind));
    EXPECT_FALSE(AITuningRecord::InternBefore(bigKind, smallKind));

    AITuningRecord clearBit0 = four;
    AITuningRecord setBit0 = four;
    setBit0.SetFlag(0x01, true);
    setBit0.agentId = 0;
    EXPECT_TRUE(AITuningRecord::InternBefore(clearBit0, setBit0)) << "a flag bit decides before the agent id";

    // Neither comes before the other when only excluded fields differ.
    AITuningRecord scaled = four;
    scaled.arrivalScale = 1.0f;
    scaled.searchValue = 9.0f;
    EXPECT_FALSE(AITuningRecord::InternBefore(scaled, four));
    EXPECT_FALSE(AITuningRecord::InternBefore(four, scaled));
}

TEST(NavigationProfileInterning, TemplateAgentProfiles)
{
    const AITuningRecord characters = AITuningRecord::ForTemplateAgent(2, 7.5f);
    EXPECT_EQ(characters.agentId, 0);
    EXPECT_EQ(characters.movementKind, 1);
    EXPECT_EQ(characters.thirdWord, 1);
    EXPECT_EQ(characters.radius, 32.0f);
    EXPECT_EQ(characters.arrivalScale, 16.0f);
    EXPECT_EQ(characters.value4, 8.0f);
    EXPECT_EQ(characters.searchRadius, 320.0f);
    EXPECT_EQ(characters.searchValue, 64.0f);
    EXPECT_EQ(characters.heightLimit, 32000.0f);
    EXPECT_EQ(characters.profileFlags, 0x08);

    const AITuningRecord vehicles = AITuningRecord::ForTemplateAgent(3, 7.5f);
    EXPECT_EQ(vehicles.agentId, 1);
    EXPECT_EQ(vehicles.movementKind, 1);
    EXPECT_EQ(vehicles.thirdWord, 0);
    EXPECT_EQ(vehicles.radius, 116.0f);
    EXPECT_EQ(vehicles.arrivalScale, 64.0f);
    EXPECT_EQ(vehicles.value4, 160.0f);
    EXPECT_EQ(vehicles.searchRadius, 480.0f);
    EXPECT_EQ(vehicles.searchValue, 96.0f);
    EXPECT_EQ(vehicles.profileFlags, 0x14);

    const AITuningRecord ships = AITuningRecord::ForTemplateAgent(5, 7.5f);
    EXPECT_EQ(ships.agentId, -1);
    EXPECT_EQ(ships.movementKind, 3);
    EXPECT_EQ(ships.searchRadius, 32000.0f);
    EXPECT_EQ(ships.heightLimit, 7.5f);
    EXPECT_EQ(ships.arrivalScale, 256.0f);
    EXPECT_EQ(ships.searchValue, -1.0f);
    EXPECT_EQ(ships.profileFlags, 0x12);

    EXPECT_EQ(AITuningRecord::ForTemplateAgent(4, 7.5f), AITuningRecord());

    // All three and the default are four records of one set.
    AITuningSet set;
    std::vector<const AITuningRecord*> stored{set.GetDefault(), set.Intern(characters), set.Intern(vehicles),
                                              set.Intern(ships)};
    EXPECT_EQ(set.GetCount(), 4u);
    for (size_t i = 0; i < stored.size(); ++i)
        for (size_t j = i + 1; j < stored.size(); ++j)
            EXPECT_NE(*stored[i], *stored[j]);
}
