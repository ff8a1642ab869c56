// The tokenizer and preprocessor behind every C-like text the engine reads
// (scripts, materials, sound shaders, particle definitions, console lines).
// The whole script tree and every material file pass through it at start-up,
// so words are interned
// once in a pool shared by all parsers (under one lock) and known by their
// first eight bytes and a hash, and the predefined tokens are found from per-
// byte records instead of a walk through every token. A source becomes a
// module of line records whose tokens point into the pool; consumers compare
// token pointers, never texts. The preprocessor (includes, defines,
// conditionals, __LINE__, __FILE__) works on the same token stream, so an
// error names the file and line the token came from. A reader must know
// that the predefined tokens and the static defines are shared state: they
// change only in Init and Cleanup, or under the lock.
#include "files/qlr_tparser.h"

#include <array>
#include <bit>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "common/qlr_stream.h"
#include "files/qlr_vfile.h"
#include "plat_debug.h"
#include "plat_file.h"
#include "plat_sync.h"

namespace qlr {

namespace {

constexpr uint TOKEN_POOL_SIZE = 8192;
constexpr uint MIN_STORE = 4000;
constexpr int MAX_INCLUDE_NAME = 255;
constexpr uint BLOCK_LINK = sizeof(void*);

// Guards the token pool (define names are interned while parsing, on any
// thread) and the static defines.
constinit plat::ProcessCriticalSection g_PoolLock;

struct PoolLock {
    PoolLock() { g_PoolLock.Enter(); }
    ~PoolLock() { g_PoolLock.Leave(); }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}
// The bytes that end a word whatever follows them.
constexpr auto kBlankBytes = [] {
    std::array<bool, 256> blank{};
    blank[' '] = blank['\t'] = blank['\r'] = blank['\n'] = true;
    return blank;
}();
// The index of stored words knows a word by its first eight bytes, zero
// past its end and in memory order, and by a hash of all its bytes taken
// eight at a time: a short word is found by comparing one number.
constexpr std::uint64_t kWordHashFactor = 0x9E3779B97F4A7C15ull;
// The first n bytes (n <= 8) of an 8-byte load.
inline std::uint64_t KeepFirstBytes(std::uint64_t bytes, uint n)
{
    if (n >= 8)
        return bytes;
    if constexpr (std::endian::native == std::endian::little)
        return bytes & ((std::uint64_t{1} << (8 * n)) - 1);
    else
        return bytes & ~(~std::uint64_t{0} >> (8 * n));
}
// Bytes [text, text + n), n <= 8, as the start of a zeroed 8-byte word:
// one load when the text goes on for eight bytes before end.
inline std::uint64_t LoadWordBytes(const char* text, uint n, const char* end)
{
    std::uint64_t bytes = 0;
    if (end - text >= 8) {
        std::memcpy(&bytes, text, sizeof bytes);
        return KeepFirstBytes(bytes, n);
    }
    std::memcpy(&bytes, text, n < 8 ? n : 8);
    return bytes;
}
inline std::uint64_t WordPrefix(const char* text, uint n, const char* end)
{
    return LoadWordBytes(text, n < 8 ? n : 8, end);
}
inline uint WordHash(const char* text, uint n, std::uint64_t prefix, const char* end)
{
    std::uint64_t hash = (prefix ^ n) * kWordHashFactor;
    for (uint i = 8; i < n; i += 8)
        hash = (hash ^ LoadWordBytes(text + i, n - i < 8 ? n - i : 8, end)) * kWordHashFactor;
    return static_cast<uint>(hash >> 32);
}
// The leading bytes of a nonzero word that are zero, in memory order.
inline uint LeadingZeroBytes(std::uint64_t bytes)
{
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<uint>(std::countr_zero(bytes)) / 8;
    else
        return static_cast<uint>(std::countl_zero(bytes)) / 8;
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
// Words are a few bytes long: compared in place rather than through a call.
bool SameBytes(const char* a, const char* b, uint n)
{
    for (uint i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

char* NewStoreBlock(uint capacity, char* previous)
{
    char* block = static_cast<char*>(MemoryManager::Alloc(capacity));
    if (block)
        std::memcpy(block, &previous, BLOCK_LINK);
    return block;
}

// Makes room for at least n elements at once, so that a large source does
// not grow the array by copying it again and again. The capacity at least
// doubles, as growth would, so that many small includes do not copy the
// array once each. A refusal is left to the growth that follows, which
// reports it.
template <class T> void Reserve(Array<T>& array, uint n)
{
    const uint capacity = array.Capacity();
    if (capacity >= n)
        return;
    const uint doubled = capacity > (0xFFFFFFFFu - 1) / 2 ? 0xFFFFFFFFu : 2 * capacity + 1;
    array.SetCapacity(n > doubled ? n : doubled);
}

void FreeStoreBlocks(char* block)
{
    while (block) {
        char* previous;
        std::memcpy(&previous, block, BLOCK_LINK);
        MemoryManager::Free(block);
        block = previous;
    }
}

} // namespace

// The bytes the plain stretch of a source tells apart before it looks at
// the predefined tokens.
enum ByteClass : uchar { BC_OTHER, BC_SPACE, BC_TAB, BC_RETURN, BC_NEWLINE, BC_DIGIT, BC_MINUS, BC_QUOTE, BC_SIGN };
constexpr auto kByteClasses = [] {
    std::array<uchar, 256> classes{};
    classes[' '] = BC_SPACE;
    classes['\t'] = BC_TAB;
    classes['\r'] = BC_RETURN;
    classes['\n'] = BC_NEWLINE;
    for (int c = '0'; c <= '9'; ++c)
        classes[static_cast<uint>(c)] = BC_DIGIT;
    classes['-'] = BC_MINUS;
    classes['"'] = BC_QUOTE;
    return classes;
}();

// What a byte inside a bare word does to it: nothing, ends it whatever
// follows (a blank, or a byte that is a predefined token by itself), or
// ends it when a longer predefined token starts there. Kept with the
// predefined tokens.
enum WordStop : uchar { WS_NONE, WS_ALWAYS, WS_MAYBE };
constexpr std::array<uchar, 256> kBlankWordStops = [] {
    std::array<uchar, 256> stops{};
    for (uint b = 0; b < 256; ++b)
        stops[b] = kBlankBytes[b] ? WS_ALWAYS : WS_NONE;
    return stops;
}();
static std::array<uchar, 256> g_WordStops = kBlankWordStops;
// The byte classes with the other bytes that start a predefined token
// marked, kept with the predefined tokens: the rest start words.
static std::array<uchar, 256> g_PlainClasses = kByteClasses;

// The predefined token at a byte as the chain walk finds it (the first token
// of the byte's chain that the text starts with), told from that byte and
// the one or two after it. Kept with the predefined tokens, per first byte:
// for each second byte that a longer token has, the answer when the third
// byte starts the one three-byte token there and when it does not; for any
// other second byte, the one-byte token. Tokens of four bytes and more, or
// more second or third bytes than the record holds, leave the walk to do.
struct SymbolFollower {
    uchar second;
    uchar third; // the three-byte token's last byte, 0 for none
    uchar twoLength;
    uchar threeLength;
    bool walk;
    const char* two;   // the answer when the third byte is not `third`
    const char* three; // the answer when it is
};
struct SymbolStart {
    static constexpr uint MAX_FOLLOWERS = 6;
    const char* single; // the answer when the next byte is no follower's
    bool walk;
    uint count;
    SymbolFollower followers[MAX_FOLLOWERS];
};
static std::array<SymbolStart, 256> g_SymbolStarts{};

// The first token of the chain that a text of the given bytes starts with
// (n of them, n <= 3), as the walk answers it.
static const CParser::DToken* FirstChainMatch(const CParser::DToken* chain, const uchar* bytes, uint n)
{
    for (; chain; chain = chain->next) {
        const char* t = chain->text;
        uint i = 0;
        while (t[i] && i < n && static_cast<uchar>(t[i]) == bytes[i])
            ++i;
        if (t[i] == 0)
            return chain;
    }
    return nullptr;
}

// Forms the record of the tokens that start with the byte.
static void RebuildSymbolStart(uchar first)
{
    SymbolStart start{};
    const CParser::DToken* chain = CParser::m_pDTokens[first];
    const uchar alone[1] = {first};
    const CParser::DToken* single = FirstChainMatch(chain, alone, 1);
    start.single = single ? single->text : nullptr;
    for (const CParser::DToken* token = chain; token && !start.walk; token = token->next) {
        const auto* t = reinterpret_cast<const uchar*>(token->text);
        if (t[1] == 0)
            continue;
        bool known = false;
        for (uint i = 0; i < start.count; ++i)
            known = known || start.followers[i].second == t[1];
        if (known)
            continue;
        if (start.count == SymbolStart::MAX_FOLLOWERS) {
            start.walk = true;
            break;
        }
        SymbolFollower follower{};
        follower.second = t[1];
        // The bytes after the second that a token asks for.
        for (const CParser::DToken* other = chain; other; other = other->next) {
            const auto* o = reinterpret_cast<const uchar*>(other->text);
            if (o[1] != t[1] || o[2] == 0)
                continue;
            if (o[3] != 0 || (follower.third && follower.third != o[2]))
                follower.walk = true;
            else
                follower.third = o[2];
        }
        if (!follower.walk) {
            // A third byte that no token has stands for any such byte, and
            // for the text's end after the second.
            const uchar two[2] = {first, t[1]};
            const CParser::DToken* answer = FirstChainMatch(chain, two, 2);
            follower.two = answer ? answer->text : nullptr;
            follower.twoLength = answer ? static_cast<uchar>(std::strlen(answer->text)) : 0;
            if (follower.third) {
                const uchar three[3] = {first, t[1], follower.third};
                answer = FirstChainMatch(chain, three, 3);
                follower.three = answer ? answer->text : nullptr;
                follower.threeLength = answer ? static_cast<uchar>(std::strlen(answer->text)) : 0;
            }
        }
        start.followers[start.count++] = follower;
    }
    g_SymbolStarts[first] = start;
}

// ---------------------------------------------------------------------------
// Statics.

const char* const CParser::TokenTypeNames[6] = {"", "hexadecimal", "number", "symbol", "quoted string", "string"};
bool CParser::m_bInitialized = false;
StaticBuffer* CParser::m_pStatic = nullptr;
CParser::DToken* CParser::m_pDTokens[256] = {};
SArray<CParser::TTDef, CParser::MAX_STATIC_DEFS> CParser::m_StaticDefs;

const char *CParser::TInclude, *CParser::TDefine, *CParser::TIfDef, *CParser::TIfNDef, *CParser::TElse,
    *CParser::TEndif, *CParser::TComment, *CParser::TLComment, *CParser::TRComment, *CParser::TPlusPlus,
    *CParser::TMinusMinus, *CParser::TLShiftAssign, *CParser::TRShiftAssign, *CParser::TLShift, *CParser::TRShift,
    *CParser::TMinusAssign, *CParser::TPlusAssign, *CParser::TAsteriskAssign, *CParser::TSlashAssign,
    *CParser::TOrAssign, *CParser::TPowerAssign, *CParser::TLessEqual, *CParser::TGreaterEqual, *CParser::TAndAssign,
    *CParser::TNotEqual, *CParser::TEqual, *CParser::TOrOr, *CParser::TAndAnd, *CParser::TOr, *CParser::TGreater,
    *CParser::TLess, *CParser::TAssign, *CParser::TAnd, *CParser::TPower, *CParser::TMinus, *CParser::TPlus,
    *CParser::TAsterisk, *CParser::TSlash, *CParser::TLBracket, *CParser::TRBracket, *CParser::TLCurly,
    *CParser::TRCurly, *CParser::TComma, *CParser::TSeparator, *CParser::TFourDot, *CParser::TDoubleDot,
    *CParser::TLSBracket, *CParser::TRSBracket, *CParser::TDot, *CParser::TExclamation, *CParser::TPercent,
    *CParser::TSizeof, *CParser::TBackslash, *CParser::THash, *CParser::TDLine, *CParser::TDFile;

const char CParser::SequenceError[] = "Out of sequence";
const char CParser::ParmParseError[] = "Error in parameters";
const char CParser::UnexpEolError[] = "Unexpected end of line";
const char CParser::UnexpEofError[] = "Unexpected end of file";
const char CParser::ExpectedError[] = "Expected '%s' ,got '%s'";
const char CParser::GarbageError[] = "Unexpected '%s'";
const char CParser::ExpectedTypeError[] = "Expected %s type, got '%s'";

void CParseErrorHandler::Report(const TModule*, int, const char*) {}

void CParser::Init()
{
    PoolLock lock;
    if (m_bInitialized)
        return;
    // A pool still there at exit is given back before the small-block
    // allocator that holds the pool object goes.
    static struct AtExit {
        ~AtExit() { Cleanup(); }
    } s_AtExit;
    std::memset(m_pDTokens, 0, sizeof m_pDTokens);
    g_SymbolStarts = {};
    g_PlainClasses = kByteClasses;
    m_pStatic = new IStaticBuffer(TOKEN_POOL_SIZE, false);
    m_bInitialized = true;

    // Longer tokens come before their prefixes within each first byte.
    TInclude = AddDefToken("#include");
    TDefine = AddDefToken("#define");
    TIfDef = AddDefToken("#ifdef");
    TIfNDef = AddDefToken("#ifndef");
    TElse = AddDefToken("#else");
    TEndif = AddDefToken("#endif");
    TComment = AddDefToken("//");
    TLComment = AddDefToken("/*");
    TRComment = AddDefToken("*/");
    TPlusPlus = AddDefToken("++");
    TMinusMinus = AddDefToken("--");
    TLShiftAssign = AddDefToken("<<=");
    TRShiftAssign = AddDefToken(">>=");
    TLShift = AddDefToken("<<");
    TRShift = AddDefToken(">>");
    TMinusAssign = AddDefToken("-=");
    TPlusAssign = AddDefToken("+=");
    TAsteriskAssign = AddDefToken("*=");
    TSlashAssign = AddDefToken("/=");
    TOrAssign = AddDefToken("|=");
    TPowerAssign = AddDefToken("^=");
    TLessEqual = AddDefToken("<=");
    TGreaterEqual = AddDefToken(">=");
    TAndAssign = AddDefToken("&=");
    TNotEqual = AddDefToken("!=");
    TEqual = AddDefToken("==");
    TOrOr = AddDefToken("||");
    TAndAnd = AddDefToken("&&");
    TOr = AddDefToken("|");
    TGreater = AddDefToken(">");
    TLess = AddDefToken("<");
    TAssign = AddDefToken("=");
    TAnd = AddDefToken("&");
    TPower = AddDefToken("^");
    TMinus = AddDefToken("-");
    TPlus = AddDefToken("+");
    TAsterisk = AddDefToken("*");
    TSlash = AddDefToken("/");
    TLBracket = AddDefToken("(");
    TRBracket = AddDefToken(")");
    TLCurly = AddDefToken("{");
    TRCurly = AddDefToken("}");
    TComma = AddDefToken(",");
    TSeparator = AddDefToken(";");
    TFourDot = AddDefToken("::");
    TDoubleDot = AddDefToken(":");
    TLSBracket = AddDefToken("[");
    TRSBracket = AddDefToken("]");
    TDot = AddDefToken(".");
    TExclamation = AddDefToken("!");
    TPercent = AddDefToken("%");
    TSizeof = AddDefToken("sizeof");
    TBackslash = AddDefToken("\\");
    THash = AddDefToken("#");
    TDLine = AddDefToken("__LINE__");
    TDFile = AddDefToken("__FILE__");
}

const char* CParser::AddDefToken(const char* text)
{
    PoolLock lock;
    const char* pooled = m_pStatic->AddString(text);
    // The pool aligns to 4 bytes; the record holds pointers.
    auto raw = reinterpret_cast<std::uintptr_t>(m_pStatic->AllocData(sizeof(DToken) + alignof(DToken)));
    auto* token =
        raw ? reinterpret_cast<DToken*>((raw + alignof(DToken) - 1) & ~(std::uintptr_t(alignof(DToken)) - 1))
            : nullptr;
    if (!pooled || !token)
        return pooled;
    token->text = pooled;
    token->next = nullptr;
    DToken** link = &m_pDTokens[static_cast<uchar>(pooled[0])];
    while (*link)
        link = &(*link)->next;
    *link = token;
    RebuildSymbolStart(static_cast<uchar>(pooled[0]));
    if (g_PlainClasses[static_cast<uchar>(pooled[0])] == BC_OTHER)
        g_PlainClasses[static_cast<uchar>(pooled[0])] = BC_SIGN;
    uchar& stop = g_WordStops[static_cast<uchar>(pooled[0])];
    if (pooled[1] == 0)
        stop = WS_ALWAYS;
    else if (stop == WS_NONE)
        stop = WS_MAYBE;
    return pooled;
}

void CParser::Cleanup()
{
    PoolLock lock;
    delete m_pStatic;
    m_pStatic = nullptr;
    std::memset(m_pDTokens, 0, sizeof m_pDTokens);
    g_WordStops = kBlankWordStops;
    g_SymbolStarts = {};
    g_PlainClasses = kByteClasses;
    m_bInitialized = false;
}

bool CParser::InTokenPool(const char* text)
{
    // The pool is one block fixed at its creation: its bounds do not move
    // while texts are added.
    const uchar* data = m_pStatic ? m_pStatic->GetData() : nullptr;
    const auto* p = reinterpret_cast<const uchar*>(text);
    return data && p >= data && p < data + m_pStatic->GetSize();
}

CParser::TTDef* CParser::AddStaticDef(const char* name)
{
    PoolLock lock;
    for (uint i = 0; i < m_StaticDefs.Count(); ++i)
        if (qlr::strcmp(m_StaticDefs[i].name, name) == 0)
            return &m_StaticDefs[i];
    if (m_StaticDefs.Count() >= MAX_STATIC_DEFS)
        return nullptr;
    uint i = m_StaticDefs.Add(TTDef{name, 0, 0});
    return &m_StaticDefs[i];
}

// ---------------------------------------------------------------------------
// Construction.

CParser::CParser()
{
    Init();
    PoolLock lock;
    for (uint i = 0; i < m_StaticDefs.Count(); ++i)
        AddDef(m_StaticDefs[i].name);
}

CParser::CParser(const CParser& other)
    : m_Error(other.m_Error), m_iModule(other.m_iModule), m_Lines(other.m_Lines), m_Defs(other.m_Defs),
      m_iFirstDef(other.m_iFirstDef), m_pErrorHandler(other.m_pErrorHandler), m_Tokens(other.m_Tokens),
      m_Modules(other.m_Modules), m_bError(other.m_bError), m_bOwnsModules(false),
      m_iWordNumber(other.m_iWordNumber)
{
    Init();
}

CParser& CParser::operator=(const CParser& other)
{
    if (this == &other)
        return *this;
    DeleteModules();
    m_Error = other.m_Error;
    m_iModule = other.m_iModule;
    m_Lines = other.m_Lines;
    m_Defs = other.m_Defs;
    m_iFirstDef = other.m_iFirstDef;
    m_pErrorHandler = other.m_pErrorHandler;
    m_Tokens = other.m_Tokens;
    m_Modules = other.m_Modules;
    m_bError = other.m_bError;
    m_bOwnsModules = false;
    m_iWordNumber = other.m_iWordNumber;
    m_pCDef = nullptr;
    ClearCursor();
    return *this;
}

CParser::~CParser()
{
    // The index of words goes first: there is nothing to empty then.
    if (m_pWords)
        MemoryManager::Free(m_pWords);
    m_pWords = nullptr;
    DeleteModules();
}

void CParser::DeleteModules()
{
    ForgetWords();
    if (m_bOwnsModules) {
        for (TModule* module : m_Modules) {
            FreeStoreBlocks(module->store);
            delete module;
        }
    }
    m_Modules.Clear();
    m_bOwnsModules = true;
    m_iModule = -1;
}

void CParser::ClearCursor()
{
    m_pCurLine = m_pEndLine = nullptr;
    m_pCurToken = nullptr;
    m_iCurToken = 0;
}

void CParser::Clear()
{
    DeleteModules();
    m_Lines.Clear();
    m_Tokens.Clear();
    ClearCursor();
    // Define bodies are tokens of the texts just dropped: the names stay
    // known to #ifdef, the bodies go with their texts.
    for (TTDef& def : m_Defs) {
        def.first = 0;
        def.count = 0;
    }
    m_iFirstDef = -1;
}

ParseResume CParser::Error(ParseError, const char*, const char*, int)
{
    return PR_STOP;
}

// ---------------------------------------------------------------------------
// Parsing entry points.

ParseError CParser::Parse(CStr name, bool reset)
{
    if (name.IsNull())
        return PE_MISSINGFILE;
    ClearCursor();
    if (reset)
        Clear();
    void* data = nullptr;
    unsigned size = 0;
    if (!LoadFile(name, &data, &size))
        return PE_MISSINGFILE;
    ParseError result = Parse(name, static_cast<const char*>(data), static_cast<int>(size));
    UnloadFile(data);
    if (result != PE_OK)
        return result;
    if (m_Lines.Count())
        BeginLine(0);
    return PE_OK;
}

ParseError CParser::Parse(CInputStream* stream, bool reset)
{
    if (!stream || !stream->IsOpen())
        return PE_MISSINGFILE;
    ClearCursor();
    if (reset)
        Clear();
    int size = stream->GetSize();
    if (size < 0)
        size = 0;
    MemoryBuffer buffer(static_cast<uint>(size) + 1);
    uchar* data = buffer.Append(static_cast<uint>(size));
    if (!data && size > 0)
        return PE_OUTOFMEMORY;
    int got = size > 0 ? stream->Read(data, size) : 0;
    if (got < 0)
        got = 0;
    ParseError result = Parse(CStr(""), reinterpret_cast<const char*>(data), got);
    if (result == PE_OK && m_Lines.Count())
        BeginLine(0);
    return result;
}

CParser& CParser::operator<<(CStr text)
{
    Clear();
    Parse(CStr("_memory_"), text.IsNull() ? "" : text.cstr(), static_cast<int>(text.Length()));
    return *this;
}

CParser& CParser::operator<<(const BaseString<CStrTraits>& text)
{
    return *this << text.ToCStr();
}

TModule* CParser::AddModule(CStr name, int sourceLength)
{
    auto* module = new TModule;
    if (!module)
        return nullptr;
    std::memset(module, 0, sizeof *module);
    const char* text = name.IsNull() ? "" : name.cstr();
    std::strncpy(module->name, text, sizeof module->name - 1);
    uint want = sourceLength > 0 ? static_cast<uint>(sourceLength) + static_cast<uint>(sourceLength) / 2 : 0;
    if (want < MIN_STORE)
        want = MIN_STORE;
    module->store = NewStoreBlock(want + BLOCK_LINK, nullptr);
    if (!module->store) {
        delete module;
        return nullptr;
    }
    module->capacity = want + BLOCK_LINK;
    module->position = BLOCK_LINK;
    if (m_Modules.Insert(module) < 0) {
        FreeStoreBlocks(module->store);
        delete module;
        return nullptr;
    }
    m_iModule = static_cast<int>(m_Modules.Count()) - 1;
    module->firstLine = module->endLine = static_cast<int>(m_Lines.Count());
    return module;
}

TModule* CParser::FindModule(CStr name)
{
    if (name.IsNull())
        return nullptr;
    for (TModule* module : m_Modules)
        if (qlr_strcmpi(module->name, name.cstr()) == 0)
            return module;
    return nullptr;
}

char* CParser::StoreText(TModule* module, const char* text, int n)
{
    uint need = static_cast<uint>(n) + 1;
    if (module->position + need > module->capacity) {
        // A new block is chained in front; texts already handed out stay.
        uint size = module->capacity - BLOCK_LINK;
        if (size < need)
            size = need;
        char* block = NewStoreBlock(size + BLOCK_LINK, module->store);
        if (!block)
            return nullptr;
        module->store = block;
        module->capacity = size + BLOCK_LINK;
        module->position = BLOCK_LINK;
    }
    char* out = module->store + module->position;
    std::memcpy(out, text, static_cast<size_t>(n));
    out[n] = 0;
    module->position += need;
    return out;
}

void CParser::ForgetWords()
{
    if (m_pWords)
        std::memset(m_pWords, 0, (m_iWordMask + 1) * sizeof(StoredWord));
    m_iWords = 0;
    m_iWordNumber = 0;
}

const char* CParser::StoreWord(TModule* module, const char* text, int n, uint* number)
{
    const uint length = static_cast<uint>(n);
    const std::uint64_t prefix = WordPrefix(text, length, text + length);
    return StoreHashedWord(module, text, n, WordHash(text, length, prefix, text + length), prefix, number);
}

const char* CParser::StoreHashedWord(TModule* module, const char* text, int n, uint hash, std::uint64_t prefix,
                                     uint* number)
{
    const uint length = static_cast<uint>(n);
    if (m_pWords) {
        for (uint i = hash & m_iWordMask; m_pWords[i].text; i = (i + 1) & m_iWordMask) {
            const StoredWord& word = m_pWords[i];
            if (word.prefix == prefix && word.length == length &&
                (length <= 8 || SameBytes(word.text + 8, text + 8, length - 8))) {
                *number = word.number;
                return word.text;
            }
        }
    }
    char* stored = StoreText(module, text, n);
    if (!stored)
        return nullptr;
    *number = ++m_iWordNumber;
    // A full index that cannot grow only stops the sharing.
    if (2 * (m_iWords + 1) > m_iWordMask + 1 || !m_pWords) {
        const uint count = m_pWords ? 2 * (m_iWordMask + 1) : 1024;
        auto* words = static_cast<StoredWord*>(MemoryManager::Alloc(count * static_cast<uint>(sizeof(StoredWord))));
        if (!words)
            return stored;
        std::memset(words, 0, count * sizeof(StoredWord));
        for (uint i = 0; m_pWords && i <= m_iWordMask; ++i) {
            if (!m_pWords[i].text)
                continue;
            uint j = m_pWords[i].hash & (count - 1);
            while (words[j].text)
                j = (j + 1) & (count - 1);
            words[j] = m_pWords[i];
        }
        if (m_pWords)
            MemoryManager::Free(m_pWords);
        m_pWords = words;
        m_iWordMask = count - 1;
    }
    uint i = hash & m_iWordMask;
    while (m_pWords[i].text)
        i = (i + 1) & m_iWordMask;
    m_pWords[i] = StoredWord{stored, prefix, hash, length, *number};
    ++m_iWords;
    return stored;
}

// ---------------------------------------------------------------------------
// Defines.

CParser::TTDef* CParser::AddDef(const char* name)
{
    for (TTDef& def : m_Defs)
        if (qlr::strcmp(def.name, name) == 0)
            return &def;
    int i = m_Defs.Insert(TTDef{name, static_cast<int>(m_Tokens.Count()), 0});
    return i < 0 ? nullptr : &m_Defs[static_cast<uint>(i)];
}

CParser::TTDef* CParser::FindDef(const char* name, int length)
{
    if (m_iFirstDef < 0)
        return nullptr;
    for (uint i = static_cast<uint>(m_iFirstDef); i < m_Defs.Count(); ++i) {
        TTDef& def = m_Defs[i];
        if (def.count > 0 && std::strncmp(def.name, name, static_cast<size_t>(length)) == 0 && def.name[length] == 0)
            return &def;
    }
    return nullptr;
}

bool CParser::IfDef(const char* name, int length)
{
    for (const TTDef& def : m_Defs)
        if (std::strncmp(def.name, name, static_cast<size_t>(length)) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Tokens.

bool CParser::AddToken(int type, int spacing, const char* text, int length)
{
    if (m_iModule < 0 || m_bAbort)
        return false;
    TModule* module = m_Modules[static_cast<uint>(m_iModule)];

    // Body tokens of a define belong to no line, so they start none.
    if (module->newLine && !m_pCDef && !StartLineRecord(module))
        return false;

    if (type == TT_STRING && length >= 0 && m_iFirstDef >= 0) {
        // A define's own name inside its body stays a word: expanding it
        // there would double the body with every use of the name.
        TTDef* def = FindDef(text, length);
        if (def && def != m_pCDef) {
            int first = def->first;
            int count = def->count;
            for (int i = 0; i < count; ++i) {
                TToken body = m_Tokens[static_cast<uint>(first + i)];
                if (body.text == TBackslash) {
                    module->newLine = true;
                    continue;
                }
                if (++module->expanded > MAX_EXPANDED_TOKENS)
                    return TooManyTokens("CParser: defines expand past %u tokens on line %d, module %s",
                                         MAX_EXPANDED_TOKENS, module->lineNumber, module->name);
                if (!AddToken(body.type, body.spacing, body.text, -1))
                    return false;
                // The body's text, and so its number, is the expansion's.
                m_Tokens[m_Tokens.Count() - 1].word = body.word;
            }
            // The name is replaced by its body.
            return true;
        }
    }

    if (m_pCDef) {
        if (m_pCDef->count >= MAX_DEFINE_TOKENS)
            return TooManyTokens("CParser: define '%s' passes %d tokens on line %d, module %s", m_pCDef->name,
                                 MAX_DEFINE_TOKENS, module->lineNumber, module->name);
    } else if (m_Lines.Count() && m_Lines[m_Lines.Count() - 1].numTokens >= MAX_LINE_TOKENS) {
        return TooManyTokens("CParser: more than %d tokens on line %d, module %s", MAX_LINE_TOKENS,
                             module->lineNumber, module->name);
    }
    if (!m_pCDef && !CountParseTokens(module, 1))
        return false;

    const char* stored = text;
    uint word = 0;
    if (length >= 0) {
        if (InTokenPool(text) && text[length] == 0) {
            stored = text;
        } else {
            const char* from = text;
            int n = length;
            if (type == TT_QSTRING && n >= 2 && text[0] == '"') {
                from = text + 1;
                n -= 2;
            }
            stored = type == TT_QSTRING || type == TT_UNTERMINATED ? StoreText(module, from, n)
                                                                     : StoreWord(module, from, n, &word);
            if (!stored)
                return OutOfMemory(module);
        }
    }

    // The token is written where it is kept, field by field: one put
    // together aside and copied in whole is read back before its parts
    // have been written out.
    TToken* slot = m_Tokens.Append();
    if (!slot)
        return OutOfMemory(module);
    TToken& token = *slot;
    token.text = stored;
    token.type = static_cast<short>(type);
    token.spacing = static_cast<short>(spacing);
    token.word = word;
    if (m_pCDef) {
        if (m_pCDef->count == 0 && (m_iFirstDef < 0 || m_pCDef - m_Defs.GetData() < m_iFirstDef))
            m_iFirstDef = static_cast<int>(m_pCDef - m_Defs.GetData());
        ++m_pCDef->count;
    } else if (m_Lines.Count()) {
        ++m_Lines[m_Lines.Count() - 1].numTokens;
    }
    return true;
}

// The predefined tokens that do more than stand for themselves: comments,
// directives, __LINE__ and __FILE__. They start with one of three bytes.
static bool DoesMoreThanStand(const char* token)
{
    return (token[0] == '/' || token[0] == '#' || token[0] == '_') &&
           (token == CParser::TComment || token == CParser::TLComment || token == CParser::TInclude ||
            token == CParser::TDefine || token == CParser::TDLine || token == CParser::TDFile ||
            token == CParser::TIfDef || token == CParser::TIfNDef);
}

// FindToken through the records of the predefined tokens' first bytes: the
// chain is walked only for the tokens of four bytes and more.
[[gnu::always_inline]] static inline const char* MatchToken(const char* text, const char* end, int* length)
{
    const SymbolStart& start = g_SymbolStarts[static_cast<uchar>(*text)];
    if (start.walk) [[unlikely]]
        return CParser::FindToken(text, end, length);
    if (end - text >= 2) {
        const auto second = static_cast<uchar>(text[1]);
        for (uint i = 0; i < start.count; ++i) {
            const SymbolFollower& follower = start.followers[i];
            if (follower.second != second)
                continue;
            if (follower.walk)
                return CParser::FindToken(text, end, length);
            if (follower.third && end - text >= 3 && static_cast<uchar>(text[2]) == follower.third) {
                *length = follower.threeLength;
                return follower.three;
            }
            if (follower.two)
                *length = follower.twoLength;
            return follower.two;
        }
    }
    if (start.single)
        *length = 1;
    return start.single;
}

const char* CParser::LexPlain(TModule* module, const char* p, const char* end, int* spacingInOut)
{
    int spacing = *spacingInOut;
    // The tokens this parse may still add, and those added here.
    const uint budget = MAX_PARSE_TOKENS - m_iParseTokens;
    uint added = 0;
    // The line and its token count are kept here and written back before
    // anything else reads them; null: a line record is due before the next
    // token.
    TLine* line = module->newLine ? nullptr : &m_Lines[m_Lines.Count() - 1];
    uint lineTokens = line ? line->numTokens : 0;
    const StoredWord* words = m_pWords;
    uint mask = m_iWordMask;
    // Tokens are written straight into the array's free slots and counted
    // in when the stretch ends or something else needs the count.
    TToken* out = m_Tokens.GetData() + m_Tokens.Count();
    TToken* limit = m_Tokens.GetData() + m_Tokens.Capacity();

    auto writeBack = [&]() __attribute__((always_inline)) {
        m_Tokens.CountUpTo(out);
        if (line)
            line->numTokens = static_cast<ushort>(lineTokens);
    };
    // Whether the line, its record opened, takes one more token; false when
    // the general path is to take it (a bound), or memory was refused.
    auto room = [&]() __attribute__((always_inline)) {
        if (!line) {
            writeBack();
            if (!StartLineRecord(module))
                return false;
            line = &m_Lines[m_Lines.Count() - 1];
            lineTokens = 0;
        }
        return lineTokens < MAX_LINE_TOKENS && added < budget;
    };
    // Appends a token to the line that has room.
    auto put = [&](int type, const char* text, uint word) __attribute__((always_inline)) {
        if (out == limit) [[unlikely]] {
            m_Tokens.CountUpTo(out);
            TToken* slot = m_Tokens.Append();
            if (!slot) {
                writeBack();
                return OutOfMemory(module);
            }
            // The grown array's free slots, from the one taken.
            out = slot;
            limit = m_Tokens.GetData() + m_Tokens.Capacity();
        }
        // The type, spacing and number in one store after the text.
        static_assert(offsetof(TToken, spacing) == offsetof(TToken, type) + 2 &&
                          offsetof(TToken, word) == offsetof(TToken, type) + 4 && sizeof(TToken) == 16,
                      "a token's fields after its text fill one 64-bit word");
        const std::uint64_t fields = static_cast<std::uint16_t>(type) |
                                     static_cast<std::uint64_t>(static_cast<std::uint16_t>(spacing)) << 16 |
                                     static_cast<std::uint64_t>(word) << 32;
        out->text = text;
        std::memcpy(reinterpret_cast<char*>(out) + offsetof(TToken, type), &fields, sizeof fields);
        ++out;
        ++lineTokens;
        ++added;
        spacing = 0;
        return true;
    };
    // The stored copy of a word or number.
    auto store = [&](const char* text, uint n, uint* number) __attribute__((always_inline)) -> const char* {
        const std::uint64_t prefix = WordPrefix(text, n, end);
        const uint hash = WordHash(text, n, prefix, end);
        if (words) {
            for (uint i = hash & mask; words[i].text; i = (i + 1) & mask) {
                const StoredWord& word = words[i];
                if (word.prefix == prefix && word.length == n &&
                    (n <= 8 || SameBytes(word.text + 8, text + 8, n - 8))) {
                    *number = word.number;
                    return word.text;
                }
            }
        }
        const char* stored = StoreHashedWord(module, text, static_cast<int>(n), hash, prefix, number);
        // The index may have grown.
        words = m_pWords;
        mask = m_iWordMask;
        return stored;
    };

    while (p < end) {
        const char c = *p;
        const char* after = p + 1;
        int type = TT_STRING;
        switch (g_PlainClasses[static_cast<uchar>(c)]) {
        case BC_SPACE:
            // A run of spaces eight at a time (indentation, the gap between
            // tokens); a tab after them comes round again.
            for (;;) {
                if (end - after < 8) {
                    while (after < end && *after == ' ')
                        ++after;
                    break;
                }
                std::uint64_t bytes;
                std::memcpy(&bytes, after, sizeof bytes);
                bytes ^= 0x2020202020202020ull;
                if (bytes) {
                    after += LeadingZeroBytes(bytes);
                    break;
                }
                after += 8;
            }
            spacing += static_cast<int>(after - p);
            p = after;
            continue;
        case BC_TAB:
            spacing += 3;
            p = after;
            continue;
        case BC_NEWLINE:
            ++module->lineNumber;
            if (line) {
                line->numTokens = static_cast<ushort>(lineTokens);
                line = nullptr;
            }
            spacing = 0;
            p = after;
            continue;
        case BC_RETURN:
            p = after;
            continue;
        case BC_QUOTE:
            goto stop;
        case BC_DIGIT:
        case BC_MINUS: {
            type = TT_NUMBER;
            const char* number = nullptr;
            if (c != '0' && c != '-') {
                // Digits that nothing can continue are a whole number.
                const char* q = after;
                while (q < end && kByteClasses[static_cast<uchar>(*q)] == BC_DIGIT)
                    ++q;
                const char next = q < end ? *q : ' ';
                if (next != '-' && next != '.' && next != 'e' && next != '_')
                    number = q;
            }
            if (!number)
                number = ParseNumber(p, end, &type);
            if (number) {
                after = number;
                break;
            }
            type = TT_STRING;
            if (!m_pDTokens[static_cast<uchar>(c)])
                goto word;
        }
            [[fallthrough]];
        case BC_SIGN: {
            int length = 0;
            if (const char* token = MatchToken(p, end, &length)) {
                if (((c == '/' || c == '#' || c == '_') && DoesMoreThanStand(token)) || !room() ||
                    !put(TT_SYMBOL, token, 0))
                    goto stop;
                p += length;
                // Most tokens are followed by one space: taken here.
                if (p < end && *p == ' ') {
                    spacing = 1;
                    ++p;
                }
                continue;
            }
            type = TT_STRING;
            after = p + 1;
            goto word;
        }
        default:
        word:
            // A bare word, as ParseString reads it: up to a blank or to where
            // a predefined token starts.
            for (; after < end; ++after) {
                const uchar wordStop = g_WordStops[static_cast<uchar>(*after)];
                if (wordStop != WS_NONE) [[unlikely]] {
                    int length;
                    if (wordStop == WS_ALWAYS || MatchToken(after, end, &length))
                        break;
                }
            }
            break;
        }
        // A word or a number [p, after) of the type.
        if (!room())
            break;
        uint number = 0;
        const char* stored = store(p, static_cast<uint>(after - p), &number);
        if (!stored) {
            writeBack();
            OutOfMemory(module);
            break;
        }
        if (!put(type, stored, number))
            break;
        p = after;
        if (p < end && *p == ' ') {
            spacing = 1;
            ++p;
        }
    }
stop:
    writeBack();
    module->newLine = line == nullptr;
    m_iParseTokens += added;
    *spacingInOut = spacing;
    return p;
}

bool CParser::StartLineRecord(TModule* module)
{
    TLine* line = m_Lines.Append();
    if (!line)
        return OutOfMemory(module);
    *line = TLine{m_iModule, static_cast<int>(m_Tokens.Count()), static_cast<ushort>(module->lineNumber), 0};
    module->endLine = static_cast<int>(m_Lines.Count());
    module->newLine = false;
    return true;
}

[[gnu::cold]] bool CParser::OutOfMemory(const TModule* module)
{
    m_bAbort = true;
    m_Error = PE_OUTOFMEMORY;
    const char* name = module ? module->name : "";
    int line = module ? module->lineNumber : 0;
    char message[512];
    std::snprintf(message, sizeof message, "CParser: Out of memory on line %d, module %s", line, name);
    Error(PE_OUTOFMEMORY, message, name, line);
    return false;
}

[[gnu::cold]] bool CParser::TooManyTokens(const char* format, ...)
{
    m_bAbort = true;
    m_Error = PE_TOOMANYTOKENS;
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    LError("%s", message);
    return false;
}

bool CParser::CountParseTokens(const TModule* module, uint n)
{
    if (n > MAX_PARSE_TOKENS - m_iParseTokens)
        return TooManyTokens("CParser: more than %u tokens in one parse on line %d, module %s", MAX_PARSE_TOKENS,
                             module->lineNumber, module->name);
    m_iParseTokens += n;
    return true;
}

// The tokeniser.
ParseError CParser::Parse(CStr name, const char* text, int length)
{
    // A top-level parse starts afresh; an include belongs to its includer's.
    if (m_iIncludeDepth == 0) {
        m_bAbort = false;
        m_iIncludes = 0;
        m_iParseTokens = 0;
    }
    if (!name.IsEmpty()) {
        if (TModule* known = FindModule(name)) {
            // Included again: its lines count once more, without a new scan.
            const TModule* includer = m_iModule >= 0 ? m_Modules[static_cast<uint>(m_iModule)] : known;
            for (int i = known->firstLine; i < known->endLine; ++i) {
                TLine line = m_Lines[static_cast<uint>(i)];
                // A line without tokens still costs its record.
                if (!CountParseTokens(includer, line.numTokens ? line.numTokens : 1u))
                    return m_Error;
                if (m_Lines.Insert(line) < 0) {
                    OutOfMemory(known);
                    return m_Error;
                }
            }
            return PE_OK;
        }
    }

    int previousModule = m_iModule;
    const char* moduleName = name.IsNull() ? "" : name.cstr();
    TModule* module = AddModule(name, length);
    if (!module) {
        m_bAbort = true;
        m_Error = PE_OUTOFMEMORY;
        char message[512];
        std::snprintf(message, sizeof message, "CParser: Out of memory on line %d, module %s", 1, moduleName);
        Error(PE_OUTOFMEMORY, message, moduleName, 1);
        return PE_OUTOFMEMORY;
    }
    int moduleIndex = m_iModule;
    // Sources run at about three bytes a token and twenty a line; a denser
    // source grows the arrays past this.
    const uint sourceLength = length > 0 ? static_cast<uint>(length) : 0u;
    Reserve(m_Tokens, m_Tokens.Count() + sourceLength / 3 + 16);
    Reserve(m_Lines, m_Lines.Count() + sourceLength / 16 + 16);

    m_pCDef = nullptr;
    module->lineNumber = 1;
    module->newLine = true;
    bool conditions[MAX_CONDITIONALS] = {};
    int depth = 0;
    bool overflowed = false; // an inactive level past the deepest one
    int spacing = 0;
    bool include = false, define = false, blockComment = false, lineComment = false;

    const char* p = text ? text : "";
    const char* end = p + (length > 0 ? length : 0);
    // A source inside the token pool (a pooled text parsed again) keeps its
    // pooled words as they are, which only the general path knows.
    const bool sourceInPool = p < end && (InTokenPool(p) || InTokenPool(end - 1));
    while (p < end && !m_bAbort) {
        // The plain stretches go the short way.
        if (!lineComment && !blockComment && !include && !define && depth == 0 && !overflowed && !m_pCDef &&
            m_iFirstDef < 0 && !sourceInPool) {
            p = LexPlain(module, p, end, &spacing);
            if (p >= end || m_bAbort)
                break;
        }
        char c = *p;
        if (IsSpace(c)) {
            // A run of blanks at once (indentation, the gap between tokens).
            do {
                spacing += c == ' ' ? 1 : 3;
                ++p;
            } while (p < end && IsSpace(c = *p));
            continue;
        }
        if (c == '\r') {
            ++p;
            continue;
        }
        if (c == '\n') {
            ++module->lineNumber;
            lineComment = false;
            include = false;
            define = false;
            spacing = 0;
            if (m_pCDef) {
                bool continued = m_pCDef->count > 0 &&
                                 m_Tokens[static_cast<uint>(m_pCDef->first + m_pCDef->count - 1)].text == TBackslash;
                if (!continued) {
                    m_pCDef = nullptr;
                    module->newLine = true;
                }
            } else {
                module->newLine = true;
            }
            ++p;
            continue;
        }
        if (lineComment) {
            // Up to the line's end, which the next pass counts.
            const void* lineEnd = std::memchr(p, '\n', static_cast<size_t>(end - p));
            p = lineEnd ? static_cast<const char*>(lineEnd) : end;
            continue;
        }
        if (blockComment) {
            if (end - p >= 2 && p[0] == '*' && p[1] == '/') {
                blockComment = false;
                p += 2;
            } else {
                ++p;
            }
            continue;
        }
        if (depth > 0 || overflowed) {
            if (end - p >= 4 && std::strncmp(p, "#els", 4) == 0) {
                if (!overflowed)
                    conditions[depth - 1] = !conditions[depth - 1];
                p += end - p >= 5 ? 5 : end - p;
                continue;
            }
            if (end - p >= 5 && std::strncmp(p, "#endi", 5) == 0) {
                if (overflowed)
                    overflowed = false;
                else
                    --depth;
                p += end - p >= 6 ? 6 : end - p;
                continue;
            }
            if (overflowed || !conditions[depth - 1]) {
                ++p;
                continue;
            }
        }

        int type = 0;
        int tokenLength = 0;
        // Numbers start with a digit or a minus, predefined tokens with a
        // byte that has a chain: the other bytes ask neither.
        const char* number = c == '-' || IsDigit(c) ? ParseNumber(p, end, &type) : nullptr;
        const char* token = number || !m_pDTokens[static_cast<uchar>(c)] ? nullptr : FindToken(p, end, &tokenLength);
        if (number) {
            if (!AddToken(type, spacing, p, static_cast<int>(number - p)))
                break;
            p = number;
        } else if (token) {
            include = false;
            p += tokenLength;
            // The tokens that do more than stand for themselves (comments,
            // directives, __LINE__ and __FILE__) start with one of three bytes.
            if (!DoesMoreThanStand(token)) {
                if (!AddToken(TT_SYMBOL, spacing, token, tokenLength))
                    break;
            } else if (token == TComment) {
                lineComment = true;
            } else if (token == TLComment) {
                blockComment = true;
            } else if (token == TInclude) {
                include = true;
            } else if (token == TDefine) {
                define = true;
            } else if (token == TDLine) {
                char number[16];
                int n = std::snprintf(number, sizeof number, "%d", module->lineNumber);
                if (!AddToken(TT_QSTRING, spacing, number, n))
                    break;
            } else if (token == TDFile) {
                if (!AddToken(TT_QSTRING, spacing, module->name, static_cast<int>(std::strlen(module->name))))
                    break;
            } else {
                const char* word = p;
                while (word < end && IsSpace(*word))
                    ++word;
                const char* wordEnd = word;
                while (wordEnd < end && !IsSpace(*wordEnd) && *wordEnd != '\r' && *wordEnd != '\n' &&
                       !FindToken(wordEnd, end, &tokenLength))
                    ++wordEnd;
                if (wordEnd > word) {
                    p = wordEnd;
                    bool condition = IfDef(word, static_cast<int>(wordEnd - word));
                    if (token == TIfNDef)
                        condition = !condition;
                    if (depth >= MAX_CONDITIONALS) {
                        LError("CParser: Conditionals nested deeper than %d on line %d, module %s", MAX_CONDITIONALS,
                               module->lineNumber, module->name);
                        overflowed = true;
                    } else {
                        conditions[depth++] = condition;
                    }
                }
            }
        } else {
            const char* after = ParseString(p, end, &type);
            if (!after) {
                // A quote that is never closed before the end of the text.
                if (!AddToken(TT_STRING, spacing, p, 1))
                    break;
                ++p;
            } else if (type == TT_UNTERMINATED) {
                LError("CParser: quoted string not closed on line %d, module %s", module->lineNumber, module->name);
                m_Error = PE_QSTRINGNOTCLOSED;
                include = false;
                if (!AddToken(TT_UNTERMINATED, spacing, p, static_cast<int>(after - p)))
                    break;
                p = after;
            } else if (include) {
                include = false;
                int n = static_cast<int>(after - p);
                char fileName[MAX_INCLUDE_NAME + 1];
                ParseError code = PE_MISSINGFILE;
                int inner = type == TT_QSTRING ? n - 2 : n;
                if (m_iIncludeDepth >= MAX_INCLUDE_DEPTH) {
                    // Files that include each other under different names
                    // would recurse without end.
                    Unquote(fileName, p, inner <= MAX_INCLUDE_NAME ? n : MAX_INCLUDE_NAME);
                    LError("CParser: Includes nested deeper than %d on line %d, module %s", MAX_INCLUDE_DEPTH,
                           module->lineNumber, module->name);
                    code = PE_OK;
                } else if (inner <= MAX_INCLUDE_NAME) {
                    Unquote(fileName, p, n);
                    // An empty name would make a new unnamed module each
                    // time instead of reusing one.
                    if (fileName[0] && !IncludeAllowed(fileName)) {
                        LError("CParser: include name '%s' refused on line %d, module %s", fileName,
                               module->lineNumber, module->name);
                        code = PE_OK;
                    } else if (fileName[0] && ++m_iIncludes > MAX_INCLUDES) {
                        TooManyTokens("CParser: more than %u includes in one parse on line %d, module %s",
                                      MAX_INCLUDES, module->lineNumber, module->name);
                    } else if (fileName[0]) {
                        ++m_iIncludeDepth;
                        code = Parse(CStr(fileName), false);
                        --m_iIncludeDepth;
                    }
                } else {
                    Unquote(fileName, p, MAX_INCLUDE_NAME + (type == TT_QSTRING ? 1 : 0));
                }
                // The include leaves its own module current; come back.
                m_iModule = moduleIndex;
                m_pCDef = nullptr;
                // Memory or a bound that failed inside the include ends the
                // includer's parse too; a file that is missing does not.
                if (m_bAbort)
                    break;
                if (code != PE_OK) {
                    LError("Can't found file '%s'", fileName);
                    m_Error = code;
                }
                p = after;
            } else if (define && !m_pCDef) {
                define = false;
                const char* pooled;
                {
                    PoolLock lock;
                    pooled = m_pStatic->AddString(p, static_cast<uint>(after - p));
                }
                if (pooled) {
                    m_pCDef = AddDef(pooled);
                    if (!m_pCDef) {
                        OutOfMemory(module);
                        break;
                    }
                    // A define given again is recorded afresh.
                    m_pCDef->first = static_cast<int>(m_Tokens.Count());
                    m_pCDef->count = 0;
                }
                p = after;
            } else {
                if (!AddToken(type, spacing, p, static_cast<int>(after - p)))
                    break;
                p = after;
            }
        }
        spacing = 0;
    }
    m_pCDef = nullptr;

    m_iModule = previousModule;
    if (m_Lines.Count() == 0)
        return m_Error;
    BeginLine(0);
    return m_Error;
}

// ---------------------------------------------------------------------------
// Lexical helpers.

const char* CParser::SkipSpaces(const char* text)
{
    while (IsSpace(*text))
        ++text;
    return text;
}

const char* CParser::SkipSpaces(const char* text, const char* end, int* width)
{
    int w = 0;
    while (text < end && IsSpace(*text)) {
        w += *text == ' ' ? 1 : 3;
        ++text;
    }
    if (width)
        *width = w;
    return text;
}

const char* CParser::FindToken(const char* text, const char* end, int* length)
{
    if (text >= end)
        return nullptr;
    for (DToken* token = m_pDTokens[static_cast<uchar>(*text)]; token; token = token->next) {
        const char* t = token->text;
        int i = 0;
        while (t[i] && text + i < end && text[i] == t[i])
            ++i;
        if (t[i] == 0) {
            if (length)
                *length = i;
            return t;
        }
    }
    return nullptr;
}

const char* CParser::FindToken(const char* text, int* length)
{
    return FindToken(text, text + std::strlen(text), length);
}

namespace {

const char* ScanNumber(const char* text, const char* end, int* type, bool full)
{
    const char* p = text;
    if (p >= end || (*p != '-' && !IsDigit(*p)))
        return nullptr;
    // Digits ended by a byte that no number goes on with: a whole number.
    if (*p != '0') {
        const char* q = p;
        while (q < end && IsDigit(*q))
            ++q;
        if (q > p) {
            const char c = q < end ? *q : ' ';
            if (c != '-' && c != '.' && c != 'e' && c != '_') {
                if (type)
                    *type = TT_NUMBER;
                return q;
            }
        }
    }
    bool leadingZero = *p == '0';
    bool hex = false, minus = false, dot = false, exponent = false;
    int intDigits = 0, fracDigits = 0, hexDigits = 0;
    while (p < end) {
        char c = *p;
        if (c == 'x' && leadingZero && !hex) {
            hex = true;
        } else if (c == '-' && !minus) {
            minus = true;
        } else if (c == '.' && !dot) {
            dot = true;
        } else if (IsDigit(c) || (hex && c >= 'a' && c <= 'f')) {
            if (hex)
                ++hexDigits;
            else if (!dot)
                ++intDigits;
            else
                ++fracDigits;
        } else if (full && c == 'e' && !exponent) {
            exponent = true;
            if (p + 1 < end && p[1] == '-')
                ++p;
        } else if (full && c == '_') {
            return nullptr;
        } else {
            break;
        }
        ++p;
    }
    if (intDigits < 1 || (dot && fracDigits < 1) || (hex && hexDigits < 1))
        return nullptr;
    if (type)
        *type = hex ? TT_HEXADECIMAL : TT_NUMBER;
    return p;
}

} // namespace

const char* CParser::ParseNumber(const char* text, const char* end, int* type)
{
    return ScanNumber(text, end, type, true);
}

const char* CParser::ParseNumber(const char* text, int* type)
{
    return ScanNumber(text, text + std::strlen(text), type, false);
}

const char* CParser::ParseString(const char* text, const char* end, int* type)
{
    const char* p = text;
    if (p >= end)
        return nullptr;
    if (*p == '"') {
        ++p;
        while (p < end) {
            if (*p == '"') {
                if (type)
                    *type = TT_QSTRING;
                return p + 1;
            }
            if (*p == '\r' || *p == '\n') {
                if (type)
                    *type = TT_UNTERMINATED;
                return p;
            }
            ++p;
        }
        return nullptr;
    }
    int length;
    while (p < end && !IsSpace(*p) && *p != '\r' && *p != '\n' &&
           (p == text || !m_pDTokens[static_cast<uchar>(*p)] || !FindToken(p, end, &length)))
        ++p;
    if (type)
        *type = TT_STRING;
    return p;
}

const char* CParser::ParseString(const char* text, int* type)
{
    return ParseString(text, text + std::strlen(text), type);
}

void Unquote(char* out, const char* text, int length)
{
    if (length > 0 && text[0] == '"') {
        int n = length >= 2 ? length - 2 : 0;
        std::memcpy(out, text + 1, static_cast<size_t>(n));
        out[n] = 0;
        return;
    }
    if (length < 0)
        length = 0;
    std::memcpy(out, text, static_cast<size_t>(length));
    out[length] = 0;
}

// ---------------------------------------------------------------------------
// The cursor.

void CParser::BeginLine(int index)
{
    m_pEndLine = m_Lines.GetData() + m_Lines.Count();
    m_pCurLine = m_Lines.GetData() + index;
    m_iCurToken = 0;
    m_pCurToken = m_pCurLine < m_pEndLine && m_pCurLine->numTokens
                      ? &m_Tokens[static_cast<uint>(m_pCurLine->firstToken)]
                      : nullptr;
}

bool CParser::NextLine(bool report)
{
    if (!m_pCurLine || m_pCurLine + 1 >= m_pEndLine) {
        if (m_pCurLine && m_pCurLine < m_pEndLine)
            m_pCurLine = m_pEndLine;
        m_pCurToken = nullptr;
        m_iCurToken = 0;
        if (report)
            LError("%s", UnexpEofError);
        return false;
    }
    BeginLine(static_cast<int>(m_pCurLine + 1 - m_Lines.GetData()));
    return true;
}

bool CParser::NextTokenAtEnd(bool report)
{
    if (!m_pCurLine || m_pCurLine >= m_pEndLine || m_iCurToken >= m_pCurLine->numTokens) {
        if (report)
            LError("%s", UnexpEolError);
        return false;
    }
    ++m_iCurToken;
    if (m_iCurToken >= m_pCurLine->numTokens) {
        m_pCurToken = nullptr;
        if (report)
            LError("%s", UnexpEolError);
        return false;
    }
    m_pCurToken = &m_Tokens[static_cast<uint>(m_pCurLine->firstToken + m_iCurToken)];
    return true;
}

int CParser::CurrentToken(int index)
{
    if (m_pCurLine && m_pCurLine < m_pEndLine && index >= 0 && index <= m_pCurLine->numTokens) {
        m_iCurToken = index;
        m_pCurToken =
            index < m_pCurLine->numTokens ? &m_Tokens[static_cast<uint>(m_pCurLine->firstToken + index)] : nullptr;
    }
    return m_iCurToken;
}

TToken* CParser::GetToken(int index)
{
    return &m_Tokens[static_cast<uint>(m_pCurLine->firstToken + index)];
}
const TToken* CParser::GetToken(int index) const
{
    return &m_Tokens[static_cast<uint>(m_pCurLine->firstToken + index)];
}
TToken* CParser::GetToken(int line, int index)
{
    return &m_Tokens[static_cast<uint>(m_Lines[static_cast<uint>(line)].firstToken + index)];
}
const TToken* CParser::GetToken(int line, int index) const
{
    return &m_Tokens[static_cast<uint>(m_Lines[static_cast<uint>(line)].firstToken + index)];
}
TToken* CParser::GetToken(const TLine* line, int index)
{
    return &m_Tokens[static_cast<uint>(line->firstToken + index)];
}
const TToken* CParser::GetToken(const TLine* line, int index) const
{
    return &m_Tokens[static_cast<uint>(line->firstToken + index)];
}

bool CParser::AssertToken(const char* text)
{
    if (EndOfLine()) {
        LError("%s", UnexpEolError);
        return false;
    }
    if (m_pCurToken->text != text) {
        LError(ExpectedError, text, m_pCurToken->text);
        return false;
    }
    NextToken(false);
    return true;
}

bool CParser::AssertType(int type)
{
    if (m_pCurToken && m_pCurToken->type == type)
        return true;
    const char* name = type >= 0 && type < 6 ? TokenTypeNames[type] : "";
    LError(ExpectedTypeError, name, m_pCurToken ? m_pCurToken->text : "");
    return false;
}

bool CParser::EndOfLine() const
{
    return !m_pCurLine || m_pCurLine >= m_pEndLine || m_iCurToken >= m_pCurLine->numTokens;
}

bool CParser::AssertEOL()
{
    if (!EndOfLine())
        return true;
    LError("%s", UnexpEolError);
    return false;
}

bool CParser::Garbage()
{
    if (EndOfLine())
        return true;
    LError(GarbageError, m_pCurToken->text);
    return false;
}

TLine* CParser::FindSourceLine(int module, int line)
{
    for (TLine& record : m_Lines)
        if (record.module == module && record.line == line)
            return &record;
    return nullptr;
}

TLine* CParser::Search(const char* text, int flags, TLine* from)
{
    if (!from || !m_Lines.Count())
        return nullptr;
    for (TLine& line : m_Lines) {
        if (!(flags & 4) && line.module != from->module)
            continue;
        if (!(flags & 8) && line.line <= from->line)
            continue;
        for (int i = 0; i < line.numTokens; ++i) {
            const char* token = m_Tokens[static_cast<uint>(line.firstToken + i)].text;
            bool match;
            if (flags & 2)
                match = (flags & 1) ? qlr::strcmp(token, text) == 0 : qlr_strcmpi(token, text) == 0;
            else
                match = std::strstr(text, token) != nullptr;
            if (match)
                return &line;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Writing tokens back.

int CParser::Unparse(const TToken* first, int count, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    int out = 0;
    for (int i = 0; i < count; ++i) {
        const TToken& token = first[i];
        if (out + token.spacing + 1 >= size)
            break;
        for (int s = 0; s < token.spacing; ++s)
            buffer[out++] = ' ';
        bool quoted = token.type == TT_QSTRING;
        if (quoted && out < size - 1)
            buffer[out++] = '"';
        for (const char* t = token.text; *t && out < size - 1; ++t)
            buffer[out++] = *t;
        if (quoted && out < size - 1)
            buffer[out++] = '"';
    }
    buffer[out] = 0;
    return out;
}

bool CParser::Unparse(const TLine* first, const TLine* last, char* buffer, int) const
{
    char* out = buffer;
    int previous = -1;
    for (const TLine* line = first; line <= last; ++line) {
        for (int i = 0; i < line->numTokens; ++i) {
            const TToken& token = m_Tokens[static_cast<uint>(line->firstToken + i)];
            for (int s = 0; s < token.spacing; ++s)
                *out++ = ' ';
            for (const char* t = token.text; *t; ++t)
                *out++ = *t;
        }
        int feeds = previous < 0 ? 1 : line->line - previous;
        for (int f = 0; f < feeds; ++f)
            *out++ = '\n';
        previous = line->line;
    }
    *out = 0;
    return true;
}

// ---------------------------------------------------------------------------
// Errors.

void CParser::LError(const char* format, ...)
{
    m_bError = true;
    char message[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (!m_pErrorHandler) {
        plat::OutputDebugString(message);
        plat::OutputDebugString("\n");
        return;
    }
    // An include's parse leaves the cursor on the lines, which may move as
    // the includer adds more: only a cursor within the lines as they are
    // now names the line (compared as addresses, not as pointers).
    const auto cursor = reinterpret_cast<std::uintptr_t>(m_pCurLine);
    const auto lines = reinterpret_cast<std::uintptr_t>(m_Lines.GetData());
    if (m_pCurLine && cursor < reinterpret_cast<std::uintptr_t>(m_pEndLine) && cursor >= lines &&
        cursor < lines + m_Lines.Count() * sizeof(TLine)) {
        m_pErrorHandler->Report(m_Modules[static_cast<uint>(m_pCurLine->module)], m_pCurLine->line, message);
    } else if (m_Modules.Count()) {
        m_pErrorHandler->Report(m_Modules[0], m_Modules[0]->lineNumber, message);
    } else {
        TModule empty;
        std::memset(&empty, 0, sizeof empty);
        m_pErrorHandler->Report(&empty, 0, message);
    }
}

ParseResume CParser::InternalError(ParseError code, const char* module, int line)
{
    static const char* const formats[] = {
        "CParser: Missing file on line %d, module %s",
        "CParser: Missplaced end of comment on line %d, module %s",
        "CParser: Missing end of comment on line %d, module %s",
        "CParser: Can't parse number on line %d, module %s",
        "CParser: quoted string not closed on line %d, module %s",
        "CParser: Out of memory on line %d, module %s",
        "CParser: Too many tokens on line %d, module %s",
    };
    if (code < 1 || code > 7)
        return PR_STOP;
    char message[512];
    std::snprintf(message, sizeof message, formats[code - 1], line, module ? module : "");
    return Error(code, message, module, line);
}

// ---------------------------------------------------------------------------
// EParser.

EParser::EParser()
{
    SetErrorHandler(&m_Handler);
}

EParser::EParser(const EParser& other) : CParser(other), m_Handler(other.m_Handler)
{
    SetErrorHandler(&m_Handler);
}

EParser& EParser::operator=(const EParser& other)
{
    CParser::operator=(other);
    m_Handler = other.m_Handler;
    SetErrorHandler(&m_Handler);
    return *this;
}

// Names are the file system's names, read whole with a terminator added.
// Before a file system exists (tools, fuzzing) they are files of the
// operating system. A file of a mount is read straight into its block (no
// pages of the cache between): through the file system a file that came up
// short gives the bytes it still has, as the file system's Load does; a
// plain file must be read whole.
bool EParser::LoadFile(CStr name, void** data, unsigned* size)
{
    if (name.IsEmpty())
        return false;
    FileSystem* fs = GetFileSystem();
    VFile* file = fs ? fs->Open(name.cstr(), FILEMODE_READ | FILEMODE_DIRECT) : OpenPlainFile(name.cstr(), FILEMODE_READ);
    if (!file)
        return false;
    int length = file->GetLength();
    char* block = length >= 0 ? static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(length) + 1)) : nullptr;
    const int got = block ? file->Read(block, length) : -1;
    file->Close();
    if (got < 0 || (!fs && got != length)) {
        if (block)
            MemoryManager::Free(block);
        return false;
    }
    block[got] = 0;
    *data = block;
    *size = static_cast<unsigned>(got);
    return true;
}

bool EParser::IncludeAllowed(const char* name)
{
    FileSystem* fs = GetFileSystem();
    return !fs || fs->CheckName(name, FILEMODE_READ);
}

void EParser::UnloadFile(void* data)
{
    if (!data)
        return;
    if (FileSystem* fs = GetFileSystem())
        fs->UnloadFile(data);
    else
        MemoryManager::Free(data);
}

ParseResume EParser::Error(ParseError, const char* message, const char*, int)
{
    LogSeamFatal(message);
    return PR_STOP;
}

void EParser::Handler::Report(const TModule* module, int line, const char* message)
{
    if (m_iCount > MAX_REPORTS)
        return;
    const char* name = module ? module->name : "";
    char absolute[2048];
    if (FileSystem* fs = GetFileSystem()) {
        if (*name && fs->GetAbsoluteName(name, absolute, true))
            name = absolute;
    } else if (plat::GetAbsolutePath(name, absolute, sizeof absolute)) {
        name = absolute;
    }
    char composed[4096];
    std::snprintf(composed, sizeof composed, "%s(%d) %s", name, line, message);
    LogSeamText(4, composed);
    ++m_iCount;
}

} // namespace qlr
