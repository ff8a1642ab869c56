// Game scripts generated from entity files: entities whose keys carry
// script code (keys with the gui hint "script") get script classes of their
// own, written as text and compiled into the world's script module. The
// context records which entity gets which generated class; the handlers
// receive the errors of the generated text.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_strings.h"
#include "files/qlr_tparser.h"

namespace qlr {

class Class;
class EntitySource;
class Funct;

// The pieces of the generated script text.
struct QLR_API GameScriptText {
    // The body of an entity's class: "Main" keys as they stand, and a
    // declaration of each method of cls that a script key overrides.
    static String Body(const Class* cls, const EntitySource* source);
    // The class extending cls with the body and the global of the entity
    // (only the global for an empty body).
    static String Declaration(CStr cls, CStr name, CStr generated, const String& body);
    // The definition of generated's method with the key's text as body.
    static String Method(const Funct* method, CStr generated, CStr text);
    // "type name(type a,local type b)" of a method.
    static void AppendSignature(String& out, const Funct* method, CStr name);
};

class QLR_API GameScriptContext {
public:
    QLR_MEMORY_OPERATORS

    struct Pair {
        uint entity;
        uint cls; // index into the classes
    };
    struct ClassEntry {
        String name;
        EntitySource* source;
        using QlrRelocatable = void;
    };

    GameScriptContext() = default;
    GameScriptContext(const GameScriptContext&) = delete;
    GameScriptContext& operator=(const GameScriptContext&) = delete;

    // Records that entity gets the class at index cls (kept sorted by
    // entity; an entity held once).
    void AddPair(uint entity, uint cls);
    uint AddClass(CStr name, EntitySource* source);
    // The generated class name of the entity at index, or null.
    const char* FindClass(uint entity) const;
    void Release();

    uint GetNumPairs() const { return m_Pairs.Count(); }
    const Pair& GetPair(uint i) const { return m_Pairs[i]; }
    uint GetNumClasses() const { return m_Classes.Count(); }
    const ClassEntry& GetClass(uint i) const { return m_Classes[i]; }

private:
    Array<Pair> m_Pairs;
    Array<ClassEntry> m_Classes;
};

class QLR_API GameScriptErrorHandler {
public:
    QLR_MEMORY_OPERATORS
    virtual ~GameScriptErrorHandler() = default;
    virtual void Error(const char*, ...) {}
    virtual void ScriptError(const char* entity, const char* script, int line, const char* message);
};

// Logs both kinds of error at level 4.
class QLR_API DefaultGameScriptErrorHandler : public GameScriptErrorHandler {
public:
    void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void ScriptError(const char* entity, const char* script, int line, const char* message) override;
};

// Hands the parser's and the compiler's errors on, with the entity and
// script they belong to and the line moved by an offset.
class QLR_API GameScriptParseErrorRelay : public CParseErrorHandler {
public:
    explicit GameScriptParseErrorRelay(GameScriptErrorHandler* handler) : m_pHandler(handler) {}
    void Report(const TModule* module, int line, const char* message) override;
    void Set(const char* entity, const char* script, int offset)
    {
        m_Entity = entity;
        m_Script = script;
        m_iOffset = offset;
    }
    void SetScript(const char* script) { m_Script = script; }

private:
    GameScriptErrorHandler* m_pHandler;
    const char* m_Entity = "";
    const char* m_Script = "";
    int m_iOffset = 0;
};

} // namespace qlr
