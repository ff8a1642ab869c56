// An interactive entity's record kept in memory with the blocks of the AI
// object it names, and read back into a fresh entity that takes that object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Session/EntityRecordCopy.h"
#include "interactive_bench.h"
#include "support/log_capture.h"

using namespace interactive_test;

namespace {

class EntityRecordCopyTest : public InteractiveTest {};

// The adapters' reports of a reference whose object the file does not
// hold, or that the reader did not make.
std::vector<std::string> DanglingReferenceLines(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const std::string& line : log.lines)
        if (line.find("Object is not stored") != std::string::npos ||
            line.find("SerializeInputAdapter::ReadReference") != std::string::npos)
            found.push_back(line);
    return found;
}

} // namespace

// The record names the entity's AI object; the file holds that object, so
// nothing dangles, and the copy takes an object made from it with the
// original's values, saving the same bytes. An entity without an AI object
// names none and its copy makes none.
TEST_F(EntityRecordCopyTest, TheCopyTakesTheAIObjectTheRecordNames)
{
    for (bool withAI : {true, false}) {
        auto entity = FromKeys("");
        game::EntityAI* ai = nullptr;
        if (withAI) {
            entity->EnableComplex();
            ai = entity->GetAI();
            ASSERT_NE(ai, nullptr);
            ai->m_stance = 3;
            ai->m_behaviour = "Patrol";
            ai->m_reaction = 0.5f;
            ai->m_combatBehaviour = 7;
            ai->SetHealth(0.75f);
            ai->m_attacking = false;
        }
        LogCapture log;
        const std::vector<unsigned char> saved = EntityRecordCopy::Save(*entity);
        ASSERT_FALSE(saved.empty());
        auto copy = Make();
        ASSERT_TRUE(EntityRecordCopy::Load(*copy, saved)) << withAI;
        EXPECT_EQ(DanglingReferenceLines(log), std::vector<std::string>()) << withAI;
        game::EntityAI* taken = copy->GetAI();
        if (!withAI) {
            EXPECT_EQ(taken, nullptr);
        } else {
            ASSERT_NE(taken, nullptr);
            EXPECT_NE(taken->GetSerial(), ai->GetSerial()) << "the copy's object is the one read, not the original";
            EXPECT_NE(taken->GetEntity(), nullptr);
            EXPECT_EQ(taken->m_stance, 3);
            EXPECT_EQ(taken->m_behaviour, "Patrol");
            EXPECT_FLOAT_EQ(taken->m_reaction, 0.5f);
            EXPECT_EQ(taken->m_combatBehaviour, 7u);
            EXPECT_FLOAT_EQ(taken->GetHealth(), 0.75f);
            EXPECT_FALSE(taken->m_attacking);
            EXPECT_TRUE(taken->m_hasHandler) << "the handler's block gives the object its handler again";
        }
        EXPECT_EQ(EntityRecordCopy::Save(*copy), saved) << withAI;
        EXPECT_EQ(DanglingReferenceLines(log), std::vector<std::string>()) << withAI;
    }
}

// A file that is not one of these records, or is cut short, loads nothing.
TEST_F(EntityRecordCopyTest, BytesThatAreNoWholeRecordDoNotLoad)
{
    auto entity = FromKeys("");
    entity->EnableComplex();
    const std::vector<unsigned char> saved = EntityRecordCopy::Save(*entity);
    ASSERT_FALSE(saved.empty());
    std::vector<unsigned char> otherFile = saved;
    otherFile[0] ^= 0xFF;
    const std::vector<unsigned char> cut(saved.begin(), saved.begin() + static_cast<long>(saved.size() / 2));
    for (const std::vector<unsigned char>& bytes : {otherFile, cut, std::vector<unsigned char>()}) {
        auto copy = Make();
        EXPECT_FALSE(EntityRecordCopy::Load(*copy, bytes)) << bytes.size();
        EXPECT_EQ(copy->GetAI(), nullptr);
    }
}
