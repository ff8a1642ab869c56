// A script thread: a coroutine of the main thread holding the call frames
// and the data stack of one strand of script execution. The context keeps a
// free list of records, a waiting list and the current thread; the records
// come from the context's script memory and are reused, never freed before
// the context cleans its threads up.
#pragma once
#include "script/qlr_funct.h"

namespace qlr {

class ScriptContext;
class SerializeInputAdapter;
class SerializeOutputAdapter;

struct RunOp;

// One call frame.
struct VMStack {
    const Stat* ip; // the current instruction
    Funct* function;
    Instance* instance; // null for a global function
    uint mask;          // register-save mask of the call that made the frame
    uint dataPosition;  // the data count when the frame was pushed
    uint dataFloor;     // above the caller's register saves: the frame's own
                        // pushes and pops stay at or above it
    // Where the interpreter goes on, in the run form of id runId (a frame
    // whose record is of no form its function has goes on from ip).
    const RunOp* rip;
    uint runId;
    // Set by a script call: the record its caller goes on with when this
    // frame returns, good while the interpreter run that made the call
    // lasts; null for frames made any other way.
    const RunOp* resume;
};

class QLR_API ScriptThread {
public:
    enum Status {
        ST_MAIN = 1,     // the main thread: may not wait
        ST_THREAD = 2,   // may wait
        ST_SLEEPING = 3, // until the sleep time has run out
        ST_WAITING = 4,  // until the next pass
        ST_FINISHED = 5, // finished or killed
    };

    static constexpr int MAX_FRAMES = 64; // frame 0 is never used
    static constexpr int DATA_WORDS = 1024;
    // Data-stack entries from this value up are push-block headers
    // ((kind << 16) | count); below it they are register-save kind words.
    static constexpr std::uintptr_t BLOCK_HEADER = 0x10000;
    // The reference type of threads in saves: the bytes "STHR" in memory.
    static constexpr uint THREAD_TYPE = 1380471891u;

    // The owner key loaded threads get (the loader sets it to the world
    // that takes them).
    static std::uintptr_t m_iDeserializeID;

    // Saves a suspended thread: state, sleep time, depth, resume depth,
    // owner, the frames by function name and code offset, and the data
    // stack (push blocks and register saves).
    void Serialize(SerializeOutputAdapter& out);
    // Loads a thread the saving form wrote into this record (one the
    // context's AllocThread gave). Every frame's function is found again by
    // name and its position re-aligned onto the call it made (the top
    // frame just past its wait: the thread sleeps out the time it kept and
    // goes on after the wait);
    // depth, data and positions are checked against the record. A loaded
    // thread waits in the context's waiting list; one that fails is logged,
    // unlinked and goes back to the free list. True when it loaded.
    bool Serialize(SerializeInputAdapter& in);

    // The next frame on top, {ip = the function's code, function, instance,
    // mask 0, the data count as position and floor}; null when the thread
    // already holds MAX_FRAMES - 1 frames.
    VMStack* PushStack(Funct* function, Instance* instance);

    int GetStackPos() const { return m_iDepth; }
    // Frame i, 1 to GetStackPos().
    VMStack* GetStack(int frame) { return &m_Frames[frame]; }
    const VMStack* GetStack(int frame) const { return &m_Frames[frame]; }
    Status GetState() const { return m_State; }
    void SetState(Status state) { m_State = state; }
    ScriptThread* GetNext() { return m_pNext; }
    const ScriptThread* GetNext() const { return m_pNext; }
    ScriptContext* GetScriptContext() const { return m_pContext; }
    Instance* GetOwner() const { return m_pOwner; }
    std::uintptr_t GetOwnerKey() const { return m_OwnerKey; }
    int GetDataCount() const { return m_iDataCount; }
    // The data stack's words, bottom first (GetDataCount of them).
    const std::uintptr_t* GetData() const { return m_Data; }
    float GetSleepTime() const { return m_fSleepTime; }
    int GetResumeDepth() const { return m_iResumeDepth; }
    // Whether an interpreter run is in progress on the thread.
    bool IsRunning() const { return m_iRuns > 0; }
    // Which taking-up of the thread's record this is: records are kept for
    // the next thread made, and each one made gets a number of its own
    // within its context.
    uint GetUse() const { return m_iUse; }

    // Gives the thread to an owner: the key of the passes that resume it,
    // the owner instance, and the head of the owner's thread list, into
    // which it is linked first (it leaves any list it was in). A null head
    // links it nowhere.
    void SetOwner(std::uintptr_t key, Instance* owner, ScriptThread** listHead);
    // The next thread in the owner's list.
    ScriptThread* GetOwnerNext() const { return m_pOwnerNext; }

    // Marks the thread finished, gives back the allocated texts its data
    // stack holds and unlinks it from its owner's list. A thread killed
    // while it runs keeps its data until its run is over; its texts go back
    // when the context recycles it.
    void Kill();

protected:
    friend class ScriptContext;

    ScriptThread() = default;

    // One word onto or off the data stack; false when it is full or empty.
    bool PushData(std::uintptr_t word)
    {
        if (m_iDataCount >= DATA_WORDS)
            return false;
        m_Data[m_iDataCount++] = word;
        return true;
    }
    bool PopData(std::uintptr_t& word)
    {
        if (m_iDataCount <= 0)
            return false;
        word = m_Data[--m_iDataCount];
        return true;
    }
    // The allocated texts of the string blocks and string register saves
    // from the entry at `from` up go back to the context; the data stack
    // then ends at `from`.
    void ReleaseData(uint from = 0);
    // Frames that run on the instance run on none from now on, and its
    // address in the data stack (push blocks and register saves of class
    // values) becomes null.
    void ClearReferences(const Instance* instance);
    // Hands visit each word of the thread that holds an instance: the
    // instance of every frame and the class values of the data stack (push
    // blocks and register saves). visit (called with a std::uintptr_t&) may
    // change the word. Inline, so that a deletion's walk compares in place.
    template <class Visit>
    void VisitInstanceWords(Visit&& visit)
    {
        for (int i = 1; i <= m_iDepth && i < MAX_FRAMES; ++i) {
            auto word = reinterpret_cast<std::uintptr_t>(m_Frames[i].instance);
            visit(word);
            m_Frames[i].instance = reinterpret_cast<Instance*>(word);
        }
        VisitDataWords<VT_CLASS>(0, visit);
    }
    // Hands visit each data-stack word from the entry at `from` up that
    // holds a value of kind Kind: the elements of Kind's push blocks and the
    // value of Kind's register saves. visit (called with a std::uintptr_t&)
    // may change the word.
    template <uint Kind, class Visit>
    void VisitDataWords(int from, Visit&& visit)
    {
        const int count = m_iDataCount < DATA_WORDS ? m_iDataCount : DATA_WORDS;
        for (int i = from; i < count;) {
            const std::uintptr_t entry = m_Data[i++];
            if (entry >= BLOCK_HEADER) {
                const uint kind = static_cast<uint>(entry >> 16);
                const int n = static_cast<int>(entry & 0xFFFF);
                if (kind == Kind) {
                    for (int j = 0; j < n && i + j < count; ++j)
                        visit(m_Data[i + j]);
                }
                i += kind == VT_VECTOR ? 3 * n : n;
            } else if (entry == VT_VECTOR) {
                i += 3;
            } else {
                if (entry == Kind && i < count)
                    visit(m_Data[i]);
                i += 1;
            }
        }
    }
    // The words of the register saves `mask` asks for when the entries at
    // `position` (below `end`) are exactly those saves; ~0u when they are not.
    uint MatchSaves(uint position, uint end, uint mask) const;
    void Unlink();
    // The results kept across calls of the frames from depth up go back to
    // the context (their texts released).
    void ReleaseProtected(int depth = 0);

    std::uintptr_t m_OwnerKey = 0; // a pass handles only threads of its key
    Instance* m_pOwner = nullptr;
    ScriptThread* m_pOwnerNext = nullptr;   // the owner's thread list
    ScriptThread** m_pOwnerBack = nullptr;  // the word that points here in that list
    ScriptThread* m_pPrevCurrent = nullptr; // the context's current thread before this one
    ScriptThread* m_pNext = nullptr;        // waiting list or free list
    int m_iResumeDepth = 0;
    float m_fSleepTime = 0.0f;
    Status m_State = ST_MAIN;
    ScriptContext* m_pContext = nullptr;
    int m_iDepth = 0;
    int m_iDataCount = 0;
    int m_iRuns = 0; // interpreter runs in progress
    uint m_iUse = 0;
    std::uintptr_t m_Data[DATA_WORDS];
    VMStack m_Frames[MAX_FRAMES];
    // Results of earlier calls that a call of frame `depth` keeps for the
    // code after it: put back when the call returns to that frame. Not
    // part of a save.
    struct Protected {
        Variable* variable;
        int depth;
        uint kind; // the Variable's, kept: a text goes back even when the Variable went
        std::uintptr_t words[3];
    };
    // Two for each frame there can be; a run that needs more ends with a
    // stack overflow.
    static constexpr int MAX_PROTECTED = 2 * MAX_FRAMES;
    Protected m_Protected[MAX_PROTECTED];
    int m_iProtected = 0;
};

} // namespace qlr
