#include <gtest/gtest.h>

#include <string>

#include "core/qlr_callqueue.h"

using namespace qlr;

namespace {

// Records its name in the log when run and counts itself alive.
struct Record : ActionBase {
    static int live;
    std::string* log;
    std::string name;
    Record(std::string* l, std::string n) : log(l), name(std::move(n)) { ++live; }
    ~Record() override { --live; }
    void Call() override { *log += name; }
};
int Record::live = 0;

// Adds a call for another key while it runs.
struct Chain : Record {
    CallQueue* queue;
    void* key;
    Chain(std::string* l, std::string n, CallQueue* q, void* k) : Record(l, std::move(n)), queue(q), key(k) {}
    void Call() override
    {
        Record::Call();
        queue->AddCall(new Record(log, "+"), key, false);
    }
};

class CallQueueTest : public ::testing::Test {
protected:
    void SetUp() override { Record::live = 0; }
    void TearDown() override { EXPECT_EQ(Record::live, 0) << "every action is deleted"; }
    ActionBase* Make(const char* name) { return new Record(&log, name); }
    std::string log;
    int k1 = 0, k2 = 0;
};

} // namespace

TEST_F(CallQueueTest, LastClosesTheKeyUntilExecute)
{
    CallQueue q;
    EXPECT_TRUE(q.AddCall(Make("A"), &k1, false));
    EXPECT_TRUE(q.AddCall(Make("B"), &k1, true));
    EXPECT_FALSE(q.AddCall(Make("C"), &k1, false)); // dropped: k1 is closed
    EXPECT_TRUE(q.AddCall(Make("x"), &k2, false));
    EXPECT_EQ(q.GetCallCount(), 3u);
    EXPECT_EQ(Record::live, 3) << "C is deleted at once";
    q.Execute();
    EXPECT_EQ(log, "ABx");
    EXPECT_EQ(Record::live, 0);

    q.AddCall(Make("D"), &k1, true); // open again after Execute
    q.AddCall(Make("E"), &k1, true);
    q.Execute();
    EXPECT_EQ(log, "ABxD");
}

TEST_F(CallQueueTest, FlushCalls)
{
    CallQueue q;
    q.AddCall(Make("a"), &k1, false);
    q.AddCall(Make("b"), &k2, false);
    q.AddCall(Make("c"), &k1, true);
    q.AddCall(Make("d"), &k2, false);

    int other = 0;
    q.FlushCalls(&other); // no calls: nothing changes
    EXPECT_EQ(q.GetCallCount(), 4u);

    q.FlushCalls(&k1);
    EXPECT_EQ(q.GetCallCount(), 2u);
    EXPECT_EQ(Record::live, 2);
    q.AddCall(Make("e"), &k1, false); // the flush reopened k1
    q.Execute();
    EXPECT_EQ(log, "bde");

    q.AddCall(Make("f"), &k1, true);
    q.AddCall(Make("g"), &k2, false);
    q.FlushAllCalls();
    EXPECT_EQ(q.GetCallCount(), 0u);
    q.AddCall(Make("h"), &k1, false);
    q.Execute();
    EXPECT_EQ(log, "bdeh");
}

TEST_F(CallQueueTest, CallsAddedWhileExecutingRunInTheSamePass)
{
    CallQueue q;
    q.AddCall(new Chain(&log, "A", &q, &k2), &k1, false);
    q.AddCall(Make("B"), &k1, false);
    q.Execute();
    EXPECT_EQ(log, "AB+");
    EXPECT_EQ(q.GetCallCount(), 0u);
}

TEST_F(CallQueueTest, DestructorDeletesPendingCallsUnrun)
{
    {
        CallQueue q;
        q.AddCall(Make("A"), &k1, false);
        q.AddCall(Make("B"), &k2, true);
    }
    EXPECT_EQ(log, "");
}
