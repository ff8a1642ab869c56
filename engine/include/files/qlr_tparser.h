// The tokenizer of the engine's C-like text formats (scripts, materials,
// sound shaders, particle definitions, console lines...), with a small
// preprocessor: #include, #define, #ifdef, #ifndef, #else, #endif, __LINE__
// and __FILE__. Every source text is kept as a module and every source line
// that holds tokens as a line record; consumers walk lines and tokens with a
// cursor and compare token texts with the predefined token pointers.
//
// The predefined tokens, the token pool and the static defines are shared by
// all parsers, on any thread: the pool and the static defines are changed
// under one lock, and the predefined tokens only change in Init and Cleanup
// (when no parser runs). Everything else belongs to one parser.
#pragma once
#include <cstdint>

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"

namespace qlr {

class StaticBuffer;
class CInputStream;

enum TokenType {
    TT_UNTERMINATED = 0, // a quoted string cut by a line end
    TT_HEXADECIMAL = 1,
    TT_NUMBER = 2,
    TT_SYMBOL = 3,
    TT_QSTRING = 4,
    TT_STRING = 5, // a bare word
};

enum ParseError {
    PE_OK = 0,
    PE_MISSINGFILE = 1,
    PE_MISPLACEDCOMMENTEND = 2,
    PE_MISSINGCOMMENTEND = 3,
    PE_BADNUMBER = 4,
    PE_QSTRINGNOTCLOSED = 5,
    PE_OUTOFMEMORY = 6,
    // A bound of the records was passed: more than 65,535 tokens on a line,
    // define expansions past their bounds, or includes past theirs.
    PE_TOOMANYTOKENS = 7,
};

enum ParseResume { PR_CONTINUE = 0, PR_RETRY = 1, PR_IGNORE = 2, PR_STOP = 3 };

struct TToken {
    const char* text;
    short type;
    short spacing; // white space before the token: 1 per space, 3 per tab
    // Words and numbers of one parse are numbered from 1 by their text, so
    // that equal texts share a number (and a text pointer) and consumers
    // can keep what they learn about a name in an array; 0 for other
    // tokens and for tokens made outside a parse.
    uint word = 0;
};

namespace detail {
// Token arrays are written token by token: the slots past the count stay
// raw memory, as they would for a plain record.
template <> inline constexpr bool kConstructSlots<TToken> = false;
} // namespace detail

struct TLine {
    int module;
    int firstToken;
    ushort line; // 1-based within the module
    ushort numTokens;
};

struct TModule {
    QLR_SMALLBLOCK_OPERATORS

    char name[128];
    // The current block of copied token texts; its first pointer-sized slot
    // links the block filled before it, so earlier texts stay in place.
    char* store;
    uint position; // write position in that block
    uint capacity; // size of that block
    int firstLine;
    int endLine;
    bool newLine; // a line record is due before the next token
    int lineNumber;
    uint expanded; // tokens that define expansions added to this module
};

// Receives the parser's error reports.
class QLR_API CParseErrorHandler {
public:
    QLR_MEMORY_OPERATORS
    virtual ~CParseErrorHandler() = default;
    virtual void Report(const TModule* module, int line, const char* message);
};

class QLR_API CParser {
public:
    QLR_MEMORY_OPERATORS

    struct TTDef {
        const char* name;
        int first; // first body token in the token array
        int count;
    };
    struct DToken {
        const char* text;
        DToken* next; // next predefined token with the same first byte
    };

    // How deep conditional blocks may nest.
    static constexpr int MAX_CONDITIONALS = 31;
    static constexpr int MAX_STATIC_DEFS = 32;
    // How deep included files may nest.
    static constexpr int MAX_INCLUDE_DEPTH = 32;
    // A line record counts its tokens in 16 bits.
    static constexpr int MAX_LINE_TOKENS = 65535;
    // Defines that use each other multiply their bodies: the tokens one
    // define's body may take, and the tokens expansions may add to one file.
    static constexpr int MAX_DEFINE_TOKENS = 65535;
    static constexpr uint MAX_EXPANDED_TOKENS = 1048576;
    // A file included again adds its lines again, so files that include
    // each other several times multiply: the includes one parse may make
    // and the tokens its lines may hold, includes and expansions counted.
    static constexpr uint MAX_INCLUDES = 4096;
    static constexpr uint MAX_PARSE_TOKENS = 4194304;

    CParser();
    // A copy shares the source's module records and token texts without
    // owning them: it must not outlive the source's current parse.
    CParser(const CParser& other);
    CParser& operator=(const CParser& other);
    virtual ~CParser();

    virtual bool LoadFile(CStr name, void** data, unsigned* size) = 0;
    virtual void UnloadFile(void* data) = 0;
    virtual ParseResume Error(ParseError code, const char* message, const char* module, int line);
    // Whether an #include may load the named file. The name comes from the
    // text being parsed, that is from data.
    virtual bool IncludeAllowed(const char*) { return true; }

    // Process-wide set-up of the predefined tokens and the token pool.
    static void Init();
    static const char* AddDefToken(const char* text);
    static void Cleanup();
    // Names that every parser constructed afterwards knows as defines. The
    // text is kept by pointer and must live as long as the process.
    static TTDef* AddStaticDef(const char* name);

    ParseError Parse(CStr name, bool reset);
    ParseError Parse(CInputStream* stream, bool reset);
    ParseError Parse(CStr name, const char* text, int length);
    CParser& operator<<(CStr text);
    CParser& operator<<(const BaseString<CStrTraits>& text);
    // Drops modules, lines and tokens; defines stay known by name, their
    // bodies go with the tokens.
    void Clear();

    TModule* AddModule(CStr name, int sourceLength);
    TModule* FindModule(CStr name);
    TTDef* AddDef(const char* name);
    TTDef* FindDef(const char* name, int length);
    bool IfDef(const char* name, int length);
    // False when the token could not be added (memory refused, or a bound
    // passed): the error is reported and the parse stops.
    bool AddToken(int type, int spacing, const char* text, int length);
    void SetErrorHandler(CParseErrorHandler* handler) { m_pErrorHandler = handler; }

    // The cursor.
    void BeginLine(int index);
    bool NextLine(bool report);
    bool NextToken(bool report)
    {
        // The cursor stands on a token of a line whose tokens lie side by
        // side: the next one of the line is the next in the array.
        if (m_pCurToken && m_iCurToken + 1 < m_pCurLine->numTokens) {
            ++m_iCurToken;
            ++m_pCurToken;
            return true;
        }
        return NextTokenAtEnd(report);
    }
    int GetCurrentToken() const { return m_iCurToken; }
    int CurrentToken(int index);
    TToken* GetToken(int index);
    const TToken* GetToken(int index) const;
    TToken* GetToken(int line, int index);
    const TToken* GetToken(int line, int index) const;
    TToken* GetToken(const TLine* line, int index);
    const TToken* GetToken(const TLine* line, int index) const;
    TToken* GetCurrentTokenPtr() { return m_pCurToken; }
    TLine* GetCurrentLine() { return m_pCurLine; }
    bool AssertToken(const char* text);
    bool AssertType(int type);
    bool EndOfLine() const;
    bool AssertEOL();
    bool Garbage();

    int GetNumLines() const { return static_cast<int>(m_Lines.Count()); }
    TLine* GetLine(int index) { return &m_Lines[index]; }
    int GetNumModules() const { return static_cast<int>(m_Modules.Count()); }
    TModule* GetModule(int index) { return m_Modules[index]; }
    TLine* FindSourceLine(int module, int line);
    TLine* Search(const char* text, int flags, TLine* from);
    int GetNumDefs() const { return static_cast<int>(m_Defs.Count()); }
    const TTDef& GetDef(int index) const { return m_Defs[index]; }
    ParseError GetError() const { return m_Error; }
    bool HasErrors() const { return m_bError; }
    // Lowers the error flag, for consumers that report per line and go on
    // with the next one.
    void ClearErrors() { m_bError = false; }

    static int Unparse(const TToken* first, int count, char* buffer, int size);
    // No size check: the buffer must hold the text.
    bool Unparse(const TLine* first, const TLine* last, char* buffer, int size) const;

    void LError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    ParseResume InternalError(ParseError code, const char* module, int line);

    static const char* SkipSpaces(const char* text);
    static const char* SkipSpaces(const char* text, const char* end, int* width);
    static const char* FindToken(const char* text, const char* end, int* length);
    static const char* FindToken(const char* text, int* length);
    static const char* ParseNumber(const char* text, const char* end, int* type);
    static const char* ParseNumber(const char* text, int* type);
    static const char* ParseString(const char* text, const char* end, int* type);
    static const char* ParseString(const char* text, int* type);

    static const char* const TokenTypeNames[6];
    static bool m_bInitialized;
    static StaticBuffer* m_pStatic;
    static DToken* m_pDTokens[256];
    static SArray<TTDef, MAX_STATIC_DEFS> m_StaticDefs;

    static const char *TInclude, *TDefine, *TIfDef, *TIfNDef, *TElse, *TEndif, *TComment, *TLComment, *TRComment,
        *TPlusPlus, *TMinusMinus, *TLShiftAssign, *TRShiftAssign, *TLShift, *TRShift, *TMinusAssign, *TPlusAssign,
        *TAsteriskAssign, *TSlashAssign, *TOrAssign, *TPowerAssign, *TLessEqual, *TGreaterEqual, *TAndAssign,
        *TNotEqual, *TEqual, *TOrOr, *TAndAnd, *TOr, *TGreater, *TLess, *TAssign, *TAnd, *TPower, *TMinus, *TPlus,
        *TAsterisk, *TSlash, *TLBracket, *TRBracket, *TLCurly, *TRCurly, *TComma, *TSeparator, *TFourDot,
        *TDoubleDot, *TLSBracket, *TRSBracket, *TDot, *TExclamation, *TPercent, *TSizeof, *TBackslash, *THash,
        *TDLine, *TDFile;

    static const char SequenceError[];
    static const char ParmParseError[];
    static const char UnexpEolError[];
    static const char UnexpEofError[];
    static const char ExpectedError[];
    static const char GarbageError[];
    static const char ExpectedTypeError[];

protected:
    void DeleteModules();
    // NextToken past the line's last token, or without a current token.
    bool NextTokenAtEnd(bool report);
    // Copies n characters and a terminator into the module's store, chaining
    // a new block when the current one is full; null when memory runs out.
    char* StoreText(TModule* module, const char* text, int n);
    void ClearCursor();
    // Ends the parse in progress with code 6: reported through Error.
    bool OutOfMemory(const TModule* module);
    // Ends the parse in progress with code 7: reported through LError.
    bool TooManyTokens(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Counts n more tokens into this parse's line records; false, with the
    // parse ended, past the bound.
    bool CountParseTokens(const TModule* module, uint n);
    // Whether a text lies in the token pool's block.
    static bool InTokenPool(const char* text);
    // The stored copy of a word or number: an equal text stored before by
    // this parser is shared, so that equal names and numbers of one parse
    // have one pointer. Null when memory runs out.
    const char* StoreWord(TModule* module, const char* text, int n, uint* number);
    // The same, with the text's hash and first bytes already formed.
    const char* StoreHashedWord(TModule* module, const char* text, int n, uint hash, std::uint64_t prefix,
                                uint* number);
    // Opens the line record that the module's next token starts.
    bool StartLineRecord(TModule* module);
    // Reads the plain stretch of a source from p on: blanks, line ends,
    // numbers, words and the predefined tokens that stand for themselves,
    // outside comments, conditional blocks, directives and define bodies,
    // with no define to replace a word. Answers where it stopped: at the
    // end, or at what the general path reads (a quote, a comment or a
    // directive, a token past a bound); spacing carries the white space
    // before the next token.
    const char* LexPlain(TModule* module, const char* p, const char* end, int* spacing);
    // Empties the index of stored words (their texts are going).
    void ForgetWords();

    ParseError m_Error = PE_OK;
    int m_iModule = -1;
    Array<TLine> m_Lines;
    Array<TTDef> m_Defs;
    int m_iFirstDef = -1;
    CParseErrorHandler* m_pErrorHandler = nullptr;
    // The token array, which the plain stretch fills through a pointer of
    // its own and counts in at once.
    class TokenArray : public Array<TToken> {
    public:
        // Counts in the slots up to end: written in place, below the
        // capacity, past the count.
        void CountUpTo(const TToken* end) { m_iCount = static_cast<uint>(end - m_pData); }
    };
    TokenArray m_Tokens;
    Array<TModule*> m_Modules;
    bool m_bError = false;
    bool m_bOwnsModules = true;
    int m_iIncludeDepth = 0;
    // Set by an error that ends the whole parse, includes and includers.
    bool m_bAbort = false;
    // The define whose body is being recorded, or null.
    TTDef* m_pCDef = nullptr;
    // What the parse in progress has added: includes made (a file read or
    // its lines added again) and tokens of its line records.
    uint m_iIncludes = 0;
    uint m_iParseTokens = 0;

    // The index of stored words and numbers: open addressing, at most half
    // full; a copy of a parser starts without one.
    struct StoredWord {
        const char* text; // null: free
        std::uint64_t prefix; // the first eight bytes, zero past the end
        uint hash;
        uint length;
        uint number;
    };
    StoredWord* m_pWords = nullptr;
    uint m_iWordMask = 0;
    uint m_iWords = 0;
    // The last word number given; a copy goes on from its source's, as it
    // shares the source's tokens.
    uint m_iWordNumber = 0;

    // The cursor.
    TLine* m_pCurLine = nullptr;
    TLine* m_pEndLine = nullptr;
    TToken* m_pCurToken = nullptr;
    int m_iCurToken = 0;
};

// Copies text without its first and last character when it starts with a
// double quote, else length characters; always terminates.
QLR_API void Unquote(char* out, const char* text, int length);

// The parser for engine files: loads through the file system and writes its
// reports to the log as "file(line) message", at most 141 of them.
class QLR_API EParser : public CParser {
public:
    class QLR_API Handler : public CParseErrorHandler {
    public:
        void Report(const TModule* module, int line, const char* message) override;
        int m_iCount = 0;
    };

    static constexpr int MAX_REPORTS = 140;

    EParser();
    EParser(const EParser& other);
    EParser& operator=(const EParser& other);

    bool LoadFile(CStr name, void** data, unsigned* size) override;
    void UnloadFile(void* data) override;
    ParseResume Error(ParseError code, const char* message, const char* module, int line) override;
    // Through a file system, includes take only checked names: no names of
    // the operating system and nothing that climbs out of a mount.
    bool IncludeAllowed(const char* name) override;

    int GetReportCount() const { return m_Handler.m_iCount; }

private:
    Handler m_Handler;
};

} // namespace qlr
