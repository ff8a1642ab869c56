// Material text files: the collection of sources, the reader of material
// files (with their includes) and the writer that saves changed files. The
// engine reads every material from these files at start-up and the editor
// writes them back, so the reader works in one pass over the tokenizer's
// lines, looking each repeated word up only once per file, and builds a
// MaterialSource per material before the material itself is updated from
// it. The writer prints a canonical form (fixed order,
// values left out that set nothing) and replaces a file through a temporary
// one, keeping the include lines as the file had them.
#include "materials/qlr_materialfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/qlr_textequalsinline.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_tparser.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsourcepool.h"
#include "materials/qlr_materialsystem.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvariable.h"

namespace qlr {

namespace {

constexpr uint MAX_EDITOR_TEXT = 255;

// Appends with geometric growth: saved files are built piece by piece.
void Put(String& out, const char* text)
{
    if (!text || !*text)
        return;
    const uint n = static_cast<uint>(std::strlen(text));
    if (out.Length() + n > out.Capacity())
        out.Reserve(out.Length() + n > 2 * out.Capacity() ? out.Length() + n : 2 * out.Capacity());
    out.Append(text, n);
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The words of one line in order: the first few on the stack, the rest in
// an array.
class LineWords {
public:
    bool Add(const char* word)
    {
        if (m_iCount < INLINE) {
            m_Inline[m_iCount++] = word;
            return true;
        }
        return m_More.Insert(word) >= 0;
    }
    void Clear()
    {
        m_iCount = 0;
        m_More.Clear();
    }
    uint Count() const { return m_iCount + m_More.Count(); }
    const char* operator[](uint i) const { return i < m_iCount ? m_Inline[i] : m_More[i - m_iCount]; }

private:
    static constexpr uint INLINE = 8;
    const char* m_Inline[INLINE] = {};
    uint m_iCount = 0;
    Array<const char*> m_More;
};

bool IsEditorData(const char* name)
{
    return name && (StartsWith(name, "emap_") || StartsWith(name, "qer_") || std::strcmp(name, "fogparms") == 0);
}

// Whether a script variable can feed a material variable of the type.
bool AcceptsReference(DataVarType type, const Variable& v)
{
    const bool array = v.IsPtr();
    switch (type) {
    case DVT_FLOAT: return v.kind == VT_FLOAT && !array;
    case DVT_INT: return v.kind == VT_INT && !array;
    case DVT_VECTOR: return (v.kind == VT_VECTOR && v.arrayLength <= 1) || (v.kind == VT_FLOAT && array && v.ArraySize() >= 3);
    case DVT_MATRIX: return v.kind == VT_VECTOR && v.arrayLength > 1;
    case DVT_COLOR:
        return (v.kind == VT_VECTOR && v.arrayLength <= 1) || (v.kind == VT_FLOAT && array && v.ArraySize() >= 4) ||
               (v.kind == VT_INT && !array);
    case DVT_TEXTURE: return false;
    default: return true;
    }
}

const char* ReferenceName(const MaterialSource::VariableRef& ref)
{
    return ref.variable && ref.variable->name ? ref.variable->name : "";
}

void AppendReference(String& out, const MaterialSource::VariableRef& ref)
{
    Put(out, "(");
    if (ref.cls && ref.cls->GetName()) {
        Put(out, ref.cls->GetName());
        Put(out, " ");
    }
    Put(out, ReferenceName(ref));
    Put(out, ")");
}

void AppendQuoted(String& out, const char* text)
{
    Put(out, "\"");
    Put(out, text ? text : "");
    Put(out, "\"");
}

} // namespace

// ---- The collection ----------------------------------------------------------------------

MaterialSourceCollection::MaterialSourceCollection(MaterialSystem* system, ScriptModule* script)
    : m_pSystem(system), m_pScript(script)
{
}

MaterialSourceCollection::MaterialSourceCollection(const MaterialSourceCollection& other)
{
    *this = other;
}

MaterialSourceCollection& MaterialSourceCollection::operator=(const MaterialSourceCollection& other)
{
    if (this == &other)
        return *this;
    while (m_Materials.Count())
        DestroyMaterial(m_Materials[0]);
    m_pSystem = other.m_pSystem;
    m_pScript = other.m_pScript;
    m_Files = other.m_Files;
    m_Changed = other.m_Changed;
    for (MaterialSource* s : other.m_Materials) {
        auto* copy = new MaterialSource(*s);
        if (!copy)
            continue;
        copy->m_pCollection = nullptr;
        if (!AddMaterial(copy))
            delete copy;
    }
    return *this;
}

MaterialSourceCollection::~MaterialSourceCollection()
{
    // The sources carved from the pool run their destructors only; the
    // pool's chunks go at once with its last reference.
    for (MaterialSource* s : m_Materials)
        delete s;
    m_Materials.Clear();
    m_Names.Clear();
    if (m_pPool)
        m_pPool->Release();
}

MaterialSource* MaterialSourceCollection::FindMaterial(CStr name) const
{
    MaterialSource* s = nullptr;
    return name.cstr() && m_Names.Find(HashedMaterialName(name), s) ? s : nullptr;
}

bool MaterialSourceCollection::AddMaterial(MaterialSource* source)
{
    if (!source)
        return false;
    if (!m_Materials.Insert(source))
        return false;
    // A name already listed keeps its first source; one the map could not
    // take takes the source back out.
    MaterialSource* listed = nullptr;
    const HashedMaterialName key(CStr(source->GetName()));
    if (!m_Names.Insert(key, source) && !m_Names.Find(key, listed)) {
        m_Materials.Remove(source);
        return false;
    }
    source->m_pCollection = this;
    if (source->m_iFileIndex == -1)
        source->m_iFileIndex = static_cast<int>(FindBestFile(source->GetName()));
    return true;
}

bool MaterialSourceCollection::AddReadSource(MaterialSource* source, uint nameHash)
{
    // A source carved from a chunk below the ones before it would go into
    // the middle of the set, moving all that lies above it: the reader's
    // sources are appended and sorted in at the end instead. The room comes
    // first, so that the append after the name cannot fail.
    const uint count = m_Materials.Count();
    if (count == m_Materials.Capacity() && !m_Materials.SetCapacity(2 * count + 16))
        return false;
    if (!m_Names.Insert(HashedMaterialName(source->GetName(), nameHash), source))
        return false;
    *m_Materials.Append() = source;
    source->m_pCollection = this;
    return true;
}

void MaterialSourceCollection::SortReadSources(uint sorted)
{
    MaterialSource** begin = m_Materials.begin();
    MaterialSource** end = m_Materials.end();
    MaterialSource** middle = begin + sorted;
    if (middle == end)
        return;
    // The new sources ascend within each chunk of the pool: mostly a few
    // sorted runs.
    if (!std::is_sorted(middle, end))
        std::sort(middle, end);
    if (middle != begin && *middle < middle[-1])
        std::inplace_merge(begin, middle, end);
}

void MaterialSourceCollection::RemoveMaterial(MaterialSource* source)
{
    if (!source)
        return;
    if (source->m_iFileIndex >= 0 && static_cast<uint>(source->m_iFileIndex) < m_Changed.Count())
        m_Changed[static_cast<uint>(source->m_iFileIndex)] = 1;
    m_Materials.Remove(source);
    MaterialSource* mapped = nullptr;
    const HashedMaterialName key(CStr(source->GetName()));
    if (m_Names.Find(key, mapped) && mapped == source)
        m_Names.Remove(key);
    source->m_pCollection = nullptr;
}

void MaterialSourceCollection::DestroyMaterial(MaterialSource* source)
{
    RemoveMaterial(source);
    delete source;
}

void MaterialSourceCollection::RenameSource(MaterialSource* source, CStr name)
{
    MaterialSource* mapped = nullptr;
    const HashedMaterialName old(CStr(source->GetName()));
    const bool listed = m_Names.Find(old, mapped) && mapped == source;
    if (listed)
        m_Names.Remove(old);
    source->m_Name = name.cstr() ? name.cstr() : "";
    if (listed)
        m_Names.Insert(HashedMaterialName(CStr(source->GetName())), source);
}

int MaterialSourceCollection::AddFile(const char* name)
{
    for (uint i = 0; i < m_Files.Count(); ++i)
        if (std::strcmp(m_Files[i], name) == 0)
            return static_cast<int>(i);
    const char* pooled = CStr(name).Static().cstr();
    if (!pooled || m_Files.Insert(pooled) < 0)
        return -1;
    if (m_Changed.Insert(0) < 0) {
        m_Files.RemoveAt(m_Files.Count() - 1);
        return -1;
    }
    return static_cast<int>(m_Files.Count() - 1);
}

uint MaterialSourceCollection::FindBestFile(CStr name) const
{
    if (!name.cstr())
        return 0;
    String lower(name);
    lower.ToLower();
    for (uint i = 0; i < m_Files.Count(); ++i) {
        String base(m_Files[i]);
        const char* text = m_Files[i];
        const char* dot = std::strrchr(text, '.');
        const uint end = dot ? static_cast<uint>(dot - text) : base.Length();
        uint start = 0;
        for (uint c = 0; c < end; ++c)
            if (text[c] == '/')
                start = c + 1;
        String part;
        part.Assign(text + start, end - start);
        if (std::strstr(lower.cstr(), part.cstr()))
            return i;
    }
    return 0;
}

// ---- The reader --------------------------------------------------------------------------

struct MaterialSourceCollection::Reader {
    MaterialSourceCollection& collection;
    EParser& parser;
    bool& result;

    // What the words of this parse name, learnt once per word (the parser
    // numbers equal words alike): the names a file repeats in every block
    // are looked up once. Nothing looked up changes while a file is read.
    struct WordLookups {
        const MaterialClass* defClass = nullptr; // the class def was looked up in
        const MaterialVarDef* def = nullptr;     // class variable, else material property
        VarType* type = nullptr;                 // the script type of that name
        const Variable* global = nullptr;        // the script global of that name
        const Variable* surfGlobal = nullptr;    // the script global "MATERIAL_" + the word
        const MaterialDeformDesc* deform[2] = {};
        bool defKnown = false;
        bool typeKnown = false;
        bool globalKnown = false;
        bool surfKnown = false;
        bool deformKnown[2] = {};
        signed char keyword = -1; // a LineKeyword once known
        const char* defName = nullptr; // def's name interned, once known
        const char* pooled = nullptr;  // the word's text interned, once known
        const MaterialVarDef* enumDef = nullptr; // the definition enumEntry was looked up in
        const ParmEnum* enumEntry = nullptr;     // enumDef's named value of this word, or null
    };
    Array<WordLookups> words;

    // The lookups of a token's word; null for a token without a number (or
    // when memory refuses the room: the caller looks up as usual).
    WordLookups* Word(const TToken* token)
    {
        if (!token || token->word == 0)
            return nullptr;
        while (words.Count() <= token->word)
            if (words.Insert(WordLookups()) < 0)
                return nullptr;
        return &words[token->word];
    }

    // A word's text as the string pool holds it (flag names are kept
    // interned), learnt once per word; the token's own text when the word
    // has no number or the pool refused it (the flag list interns it then).
    const char* PooledWord(const TToken* token, bool* pooled = nullptr)
    {
        WordLookups* w = Word(token);
        if (w && !w->pooled)
            w->pooled = CStr(token->text).Static().cstr();
        if (pooled)
            *pooled = w && w->pooled;
        return w && w->pooled ? w->pooled : token->text;
    }

    // Adds a flag word as PooledWord gave it.
    static bool SetFlagWord(MaterialSource::MatSrcVarFlags& flags, const char* word, bool pooled)
    {
        return pooled ? flags.SetInternedFlag(word) : flags.SetFlag(CStr(word));
    }

    // What the first word of a line is to the reader.
    enum LineKeyword : signed char { LINE_OTHER, LINE_MATERIAL, LINE_DESCRIPTION, LINE_DEFORM };

    LineKeyword KeywordOf(const TToken* t1)
    {
        WordLookups* w = Word(t1);
        if (w && w->keyword >= 0)
            return static_cast<LineKeyword>(w->keyword);
        const char* text = t1->text;
        LineKeyword keyword = LINE_OTHER;
        if (std::strcmp(text, "material") == 0)
            keyword = LINE_MATERIAL;
        else if (std::strcmp(text, "description") == 0)
            keyword = LINE_DESCRIPTION;
        else if (std::strcmp(text, "tcmod") == 0 || std::strcmp(text, "vcmod") == 0)
            keyword = LINE_DEFORM;
        if (w)
            w->keyword = keyword;
        return keyword;
    }

    // The definition a variable line's first word names: the class's
    // variable of that name, else the material property.
    const MaterialVarDef* FindDefinition(const MaterialClass* cls, const TToken* t1)
    {
        WordLookups* w = Word(t1);
        if (w && w->defKnown && w->defClass == cls)
            return w->def;
        const MaterialVarDef* def = cls ? cls->GetVariableDef(CStr(t1->text)) : nullptr;
        if (!def)
            def = collection.m_pSystem->FindProperty(CStr(t1->text));
        if (w) {
            w->defClass = cls;
            w->def = def;
            w->defName = nullptr;
            w->defKnown = true;
        }
        return def;
    }

    // The interned name of the definition that FindDefinition answered
    // for t1, kept with it; null when unknown (the source interns it).
    const char* DefinitionName(const TToken* t1, const MaterialVarDef& def)
    {
        WordLookups* w = Word(t1);
        if (!w || !w->defKnown || w->def != &def)
            return nullptr;
        if (!w->defName)
            w->defName = CStr(def.m_Name).Static().cstr();
        return w->defName;
    }

    // The named value of def's enumeration that a value word names, learnt
    // once per word for definitions that have an enumeration; null when
    // not learnt (the source looks it up).
    const ParmEnum* const* KnownConstant(const MaterialVarDef& def, const TToken* value)
    {
        static const ParmEnum* const none = nullptr;
        if (!def.m_pEnums)
            return &none;
        WordLookups* w = Word(value);
        if (!w)
            return nullptr;
        if (w->enumDef != &def) {
            w->enumDef = &def;
            w->enumEntry = def.FindEnum(value->text);
        }
        return &w->enumEntry;
    }

    VarType* FindScriptType(ScriptModule* script, const TToken* token)
    {
        WordLookups* w = Word(token);
        if (w && w->typeKnown)
            return w->type;
        VarType* type = script ? script->FindType(token->text, false) : nullptr;
        if (w) {
            w->type = type;
            w->typeKnown = true;
        }
        return type;
    }

    const Variable* FindGlobal(ScriptModule* script, const TToken* token)
    {
        WordLookups* w = Word(token);
        if (w && w->globalKnown)
            return w->global;
        const Variable* global = script ? script->GetVariable(token->text) : nullptr;
        if (w) {
            w->global = global;
            w->globalKnown = true;
        }
        return global;
    }

    // Reads a script reference from the current token: "(" name ")" or
    // "(" Class member ")", or the same without parentheses. A name that is
    // not found takes the token after it along.
    bool ReadReference(MaterialSource::VariableRef& out)
    {
        out = MaterialSource::VariableRef();
        bool parenthesis = false;
        const TToken* token = parser.GetCurrentTokenPtr();
        if (!token)
            return false;
        // The next token of the reference, or both messages of a line that
        // ends inside it.
        auto next = [this]() {
            if (parser.NextToken(false))
                return true;
            parser.LError("%s", CParser::UnexpEolError);
            parser.LError("%s", CParser::ParmParseError);
            return false;
        };
        if (token->text == CParser::TLBracket) {
            parenthesis = true;
            if (!next())
                return false;
            token = parser.GetCurrentTokenPtr();
        }
        if (token->type != TT_STRING) {
            parser.LError("%s", CParser::ParmParseError);
            return false;
        }
        ScriptModule* script = collection.m_pScript;
        const char* name = token->text;
        VarType* type = FindScriptType(script, token);
        if (type && type->GetVType() == VT_CLASS) {
            auto* cls = static_cast<Class*>(type);
            if (!next())
                return false;
            token = parser.GetCurrentTokenPtr();
            if (token->type != TT_STRING) {
                parser.LError("%s", CParser::ParmParseError);
                return false;
            }
            name = token->text;
            out.variable = cls->GetVariable(name);
            out.cls = out.variable ? cls : nullptr;
        } else {
            out.variable = FindGlobal(script, token);
        }
        if (!out.variable) {
            parser.LError("No variable or constant '%s'", name);
            if (!parser.NextToken(false))
                parser.LError("%s", CParser::UnexpEolError);
        }
        parser.NextToken(false);
        if (parenthesis && !parser.AssertToken(CParser::TRBracket))
            return false;
        return true;
    }

    void ReadDeform(MaterialSource& source, const char* keyword, const TToken* t2)
    {
        const MaterialDeformDesc* desc = nullptr;
        // The keyword is "tcmod" or "vcmod": one remembered answer each.
        const int kind = keyword[0] == 'v' ? 1 : 0;
        WordLookups* w = Word(t2);
        if (w && w->deformKnown[kind]) {
            desc = w->deform[kind];
        } else {
            for (const MaterialDeformDesc* const* d = collection.m_pSystem->GetDeformFuncs(); d && *d && t2; ++d) {
                const char* name = (*d)->parm.name;
                if (name && std::strncmp(name, keyword, 5) == 0 && std::strlen(name) > 6 &&
                    qlr_strcmpi(name + 6, t2->text) == 0) {
                    desc = *d;
                    break;
                }
            }
            if (w) {
                w->deform[kind] = desc;
                w->deformKnown[kind] = true;
            }
        }
        if (!desc)
            return;
        // The function is read straight into the source's own record; only
        // when memory refuses that record is it read aside and copied.
        std::optional<MaterialSource::DeformFunc> aside;
        MaterialSource::DeformFunc* func = source.NewPart<MaterialSource::DeformFunc>();
        const bool placed = func != nullptr;
        if (!placed)
            func = &aside.emplace();
        func->type = desc->parm.value.i;
        parser.CurrentToken(2);
        while (!parser.EndOfLine()) {
            if (func->numParms >= 4) {
                parser.LError("Too much values for vcmod/tcmod");
                result = false;
                break;
            }
            MaterialSource::MatSrcVar& parm = func->parms[func->numParms];
            parm.m_Type = desc->parms[func->numParms];
            const TToken* token = parser.GetCurrentTokenPtr();
            if (token->type == TT_NUMBER) {
                if (!parm.m_Text.Assign(token->text, static_cast<uint>(std::strlen(token->text)))) {
                    if (placed)
                        source.DestroyDeformFunc(func);
                    parser.LError("No memory for vcmod/tcmod");
                    result = false;
                    return;
                }
                ++func->numParms;
                parser.NextToken(false);
                continue;
            }
            MaterialSource::VariableRef ref;
            if (!ReadReference(ref)) {
                result = false;
                break;
            }
            parm.m_Ref = ref;
            ++func->numParms;
        }
        bool appended;
        if (placed) {
            appended = source.m_Deforms.Insert(func) >= 0;
            if (appended)
                source.m_bChanged = true;
            else
                source.DestroyDeformFunc(func);
        } else {
            appended = source.AppendDeformFunc(*func);
        }
        if (!appended) {
            parser.LError("No memory for vcmod/tcmod");
            result = false;
        }
    }

    // The texture value: names (or one special name), then keyword flags.
    bool ReadTexture(MaterialSource& source, const MaterialVarDef& def, const TToken* t1)
    {
        LineWords names;
        LineWords flags;
        bool flagsPooled = true; // every flag word is interned
        bool special = false;
        float rate = 0.0f;
        MaterialSource::VariableRef ref;
        parser.CurrentToken(1);
        while (!parser.EndOfLine()) {
            const TToken* token = parser.GetCurrentTokenPtr();
            if (token->type == TT_QSTRING) {
                names.Add(token->text);
            } else if (token->text[0] == '$') {
                if (!def.FindEnum(token->text)) {
                    parser.LError("Unknown special texture name %s", token->text);
                    return false;
                }
                names.Clear();
                names.Add(token->text);
                special = true;
            } else {
                break;
            }
            parser.NextToken(false);
            if (!parser.EndOfLine() && parser.GetCurrentTokenPtr()->text == CParser::TComma) {
                if (!parser.NextToken(false)) {
                    parser.LError("%s", CParser::UnexpEolError);
                    return false;
                }
            }
        }
        while (!parser.EndOfLine()) {
            const TToken* token = parser.GetCurrentTokenPtr();
            if (!parser.AssertType(TT_STRING))
                return false;
            bool pooled = false;
            flags.Add(PooledWord(token, &pooled));
            flagsPooled = flagsPooled && pooled;
            if (!TextEqualsInLine(token->text, "anim")) {
                parser.NextToken(false);
                continue;
            }
            if (special) {
                parser.LError("Can't animate special texture '%s'", names.Count() ? names[0] : "");
                return false;
            }
            parser.NextToken(false);
            if (!parser.AssertToken(CParser::TLBracket))
                return false;
            if (parser.EndOfLine()) {
                parser.LError("%s", CParser::UnexpEolError);
                return false;
            }
            token = parser.GetCurrentTokenPtr();
            if (token->type == TT_NUMBER) {
                const double value = std::trunc(std::atof(token->text));
                rate = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
                ref = MaterialSource::VariableRef();
                parser.NextToken(false);
            } else {
                if (!ReadReference(ref))
                    return false;
                rate = 0.0f;
            }
            if (!parser.AssertToken(CParser::TRBracket))
                return false;
        }
        if (names.Count() == 0)
            return false;
        MaterialSource::MatSrcVarTexture* var = source.SetInternedTexture(def, DefinitionName(t1, def));
        if (!var)
            return false;
        var->ClearTextures();
        var->ClearFlags();
        for (uint i = 0; i < names.Count(); ++i)
            var->AddTexture(names[i]);
        bool fits = true;
        for (uint i = 0; i < flags.Count(); ++i)
            fits = SetFlagWord(*var, flags[i], flagsPooled) && fits;
        var->m_fAnimRate = rate;
        var->m_Ref = ref;
        return fits;
    }

    void ReadSurfParm(MaterialSource& source, const MaterialVarDef& def, const TToken* t1, const TToken* t2,
                      const MaterialVarDef* physical)
    {
        const char* word = t2->text;
        const Variable* global = nullptr;
        WordLookups* w = Word(t2);
        if (w && w->surfKnown) {
            global = w->surfGlobal;
        } else {
            if (!FindSurfaceGlobal(word, global))
                return;
            if (w) {
                w->surfGlobal = global;
                w->surfKnown = true;
            }
        }
        if (global) {
            if (physical)
                Kept(source.SetVariable(*physical, CStr(word)), *physical);
            return;
        }
        MaterialSource::MatSrcVarFlags* flags = source.SetInternedFlags(def, DefinitionName(t1, def));
        const ParmEnum* entry = nullptr;
        if (w && w->enumDef == &def) {
            entry = w->enumEntry;
        } else {
            entry = def.FindEnum(word);
            if (w) {
                w->enumDef = &def;
                w->enumEntry = entry;
            }
        }
        if (!entry) {
            parser.LError("Unknown flag switch '%s'", word);
            result = false;
            return;
        }
        bool pooled = false;
        const char* flag = PooledWord(t2, &pooled);
        if (!flags || !SetFlagWord(*flags, flag, pooled)) {
            parser.LError("Can't set '%s' variable", def.m_Name);
            result = false;
        }
    }

    // The script global "MATERIAL_" + the word in capitals (null when the
    // script has none); false, reported, when memory refuses the name.
    bool FindSurfaceGlobal(const char* word, const Variable*& global)
    {
        // "MATERIAL_" and the word in capitals: on the stack, as words are
        // short, else in a string.
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        constexpr char kPrefix[] = "MATERIAL_";
        constexpr size_t kPrefixLength = sizeof kPrefix - 1;
        char small[64];
        String large;
        const char* name = small;
        const size_t length = std::strlen(word);
        if (kPrefixLength + length < sizeof small) {
            std::memcpy(small, kPrefix, kPrefixLength);
            for (size_t i = 0; i < length; ++i)
                small[kPrefixLength + i] = upper(word[i]);
            small[kPrefixLength + length] = 0;
        } else {
            bool built = large.Assign(kPrefix, kPrefixLength);
            for (const char* c = word; built && *c; ++c)
                built = large.Append(upper(*c));
            if (!built) {
                parser.LError("No memory for surface parameter '%s'", word);
                result = false;
                return false;
            }
            name = large.cstr();
        }
        global = collection.m_pScript ? collection.m_pScript->GetVariable(name) : nullptr;
        return true;
    }

    void ReadPassMask(MaterialSource& source, const MaterialVarDef& def, const TToken* t1)
    {
        uint mask = 0xFFFFFFFFu;
        parser.CurrentToken(1);
        for (; !parser.EndOfLine(); parser.NextToken(false)) {
            const char* word = parser.GetCurrentTokenPtr()->text;
            int value = 0;
            if (def.FindEnumInteger(word, value)) {
                mask &= ~static_cast<uint>(value);
            } else {
                parser.LError("Unknown passmask keyword '%s'", word);
                result = false;
            }
        }
        MaterialSource::MatSrcVarFlags* flags = source.SetInternedFlags(def, DefinitionName(t1, def));
        bool fits = flags != nullptr;
        for (const ParmEnum* const* e = def.m_pEnums; flags && e && *e; ++e)
            if ((static_cast<uint>((*e)->value.i) & mask) == 0)
                fits = flags->SetFlag((*e)->name) && fits;
        if (!fits) {
            parser.LError("Can't set '%s' variable", def.m_Name);
            result = false;
        }
    }

    // A variable line; false when the reading stops.
    // A variable that memory refused stops the reading, failed.
    bool Kept(const void* variable, const MaterialVarDef& def)
    {
        if (variable)
            return true;
        parser.LError("No memory for variable '%s'", def.m_Name ? def.m_Name : "");
        result = false;
        return false;
    }

    bool ReadVariable(MaterialSource& source, const TToken* t1, const TToken* t2, const MaterialVarDef* physical)
    {
        const MaterialVarDef* def = FindDefinition(source.GetMaterialClass(), t1);
        if (!def) {
            if (IsEditorData(t1->text)) {
                char text[MAX_EDITOR_TEXT + 1];
                text[0] = 0;
                const TLine* line = parser.GetCurrentLine();
                if (line->numTokens > 1)
                    CParser::Unparse(parser.GetToken(1), line->numTokens - 1, text, sizeof text);
                // The blanks in front of the first token belong to the line, not the value.
                const char* value = text;
                while (*value == ' ')
                    ++value;
                MaterialVarDef editor(DVT_STRING, t1->text, nullptr, "editbox", nullptr, nullptr);
                if (!Kept(source.SetVariable(editor, CStr(value)), editor))
                    return false;
            } else {
                parser.LError("Unknown material keyword %s", t1->text);
            }
            return true;
        }
        if (!t2) {
            parser.LError("%s", CParser::UnexpEolError);
            result = false;
            return false;
        }
        if (t2->text == CParser::TLBracket) {
            parser.CurrentToken(1);
            MaterialSource::VariableRef ref;
            const bool parsed = ReadReference(ref);
            if (parsed && (!ref.variable || AcceptsReference(def->Type(), *ref.variable))) {
                if (!Kept(source.SetVariable(*def, ref), *def))
                    return false;
            } else {
                parser.LError("Incompatible parameter '%s'", ref.variable ? ReferenceName(ref) : t2->text);
                result = false;
            }
            return true;
        }
        switch (def->Type()) {
        case DVT_COLOR:
            if (t2->type == TT_HEXADECIMAL) {
                const unsigned long v = std::strtoul(t2->text, nullptr, 16);
                char text[64];
                std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", static_cast<double>(v & 0xFF) / 255.0,
                              static_cast<double>((v >> 8) & 0xFF) / 255.0, static_cast<double>((v >> 16) & 0xFF) / 255.0,
                              static_cast<double>((v >> 24) & 0xFF) / 255.0);
                if (!Kept(source.SetInternedVariable(*def, DefinitionName(t1, *def), CStr(text)), *def))
                    return false;
                break;
            }
            if (!Kept(source.SetInternedVariable(*def, DefinitionName(t1, *def), CStr(t2->text), KnownConstant(*def, t2)), *def))
                return false;
            break;
        case DVT_FLOAT:
        case DVT_INT:
        case DVT_VECTOR:
        case DVT_MATRIX:
        case DVT_STRING:
            if (!Kept(source.SetInternedVariable(*def, DefinitionName(t1, *def), CStr(t2->text), KnownConstant(*def, t2)), *def))
                return false;
            break;
        case DVT_TEXTURE:
            if (!ReadTexture(source, *def, t1)) {
                parser.LError("Can't set '%s' variable", t1->text);
                result = false;
            }
            break;
        case DVT_BOOL:
            if (!TextEqualsInLine(t2->text, "true") && !TextEqualsInLine(t2->text, "false")) {
                parser.LError("Bad boolean value '%s'. Only true/false is allowed!", t2->text);
                result = false;
            }
            if (!Kept(source.SetInternedVariable(*def, DefinitionName(t1, *def), CStr(t2->text), KnownConstant(*def, t2)), *def))
                return false;
            break;
        case DVT_FLAGS:
            if (TextEqualsInLine(def->m_Name, "surfparm")) {
                ReadSurfParm(source, *def, t1, t2, physical);
                break;
            }
            if (TextEqualsInLine(def->m_Name, "passmask")) {
                ReadPassMask(source, *def, t1);
                break;
            }
            [[fallthrough]];
        default:
            parser.LError("Can't set '%s' variable", t1->text);
            result = false;
            break;
        }
        return true;
    }
};

bool MaterialSourceCollection::LoadMaterialsFromScript(CStr fileName, bool keep)
{
    if (!m_pSystem || fileName.IsEmpty())
        return false;
    EParser parser;
    if (parser.Parse(fileName, true) != PE_OK)
        return false;
    // Kept sources are carved from the collection's pool; the others, which
    // live for one block each, from a pool of this reading, whose memory
    // serves again for every block.
    if (keep && !m_pPool)
        m_pPool = MaterialSourcePool::Create();
    MaterialSourcePool* pool = keep ? m_pPool : MaterialSourcePool::Create();
    struct PoolReference {
        MaterialSourcePool* pool;
        bool own;
        ~PoolReference()
        {
            if (own && pool)
                pool->Release();
        }
    } poolReference{pool, !keep};
    const MaterialVarDef* physical = m_pSystem->FindProperty(CStr("physmaterial"));
    bool result = true;
    Reader reader{*this, parser, result, {}};
    MaterialSource* source = nullptr;
    bool accept = false;
    const char* lastFile = nullptr;
    int fileIndex = -1;
    MaterialClass* lastClass = nullptr;
    const char* lastClassText = nullptr; // the class name lastClass was found by
    bool stopped = false;
    const uint sorted = m_Materials.Count();
    uint sourceHash = 0; // the hash of the current source's name
    // The engine's registry answers the reader's lookups by a name hashed
    // once; any other system through its interface.
    auto* registry = dynamic_cast<IMaterialSystem*>(m_pSystem);

    for (int l = 0; l < parser.GetNumLines() && !stopped; ++l) {
        parser.BeginLine(l);
        if (parser.EndOfLine())
            continue;
        const TLine* line = parser.GetCurrentLine();
        const TToken* t1 = parser.GetCurrentTokenPtr();
        const TToken* t2 = line->numTokens > 1 ? parser.GetToken(1) : nullptr;

        if (t1->text == CParser::TLCurly)
            continue;
        if (t1->text == CParser::TRCurly) {
            if (!source) {
                parser.LError("%s", CParser::SequenceError);
                result = false;
                break;
            }
            if (source->GetMaterial())
                source->GetMaterial()->Update(source);
            source->ClearChanged();
            const bool added = keep && AddReadSource(source, sourceHash);
            if (!added)
                delete source;
            source = nullptr;
            if (!keep && pool && pool->GetRefCount() == 1)
                pool->Rewind();
            if (keep && !added) {
                LogSeamF(4, "%s: no memory to keep the materials", fileName.cstr());
                result = false;
                break;
            }
            continue;
        }
        if (source && !accept)
            continue;
        const Reader::LineKeyword keyword = reader.KeywordOf(t1);
        if (keyword == Reader::LINE_MATERIAL) {
            if (source) {
                parser.LError("%s", CParser::SequenceError);
                result = false;
                break;
            }
            if (!t2) {
                parser.LError("%s", CParser::UnexpEolError);
                result = false;
                break;
            }
            if (t2->type != TT_QSTRING) {
                parser.CurrentToken(1);
                parser.AssertType(TT_QSTRING);
                result = false;
                break;
            }
            const char* name = t2->text;
            // The name is hashed once for the lookups in the collection and
            // the registry and for the entries made in both.
            const HashedMaterialName key{CStr(name)};
            MaterialSource* listed = nullptr;
            if ((!keep && (registry ? registry->HasMaterial(key) : m_pSystem->HasMaterial(CStr(name)))) ||
                m_Names.Find(key, listed)) {
                parser.LError("Material '%s' already exists!", name);
                result = false;
                break;
            }
            Material* material = nullptr;
            if (registry) {
                material = registry->FindOrCreateMaterial(key);
            } else {
                // A listed material comes with a reference of its own, given
                // back at once: the registry keeps its own.
                material = m_pSystem->FindMaterial(CStr(name));
                const bool existed = material != nullptr;
                if (!material)
                    material = m_pSystem->GetMaterial(CStr(name));
                if (existed)
                    material->Release();
            }
            if (!material) {
                LogSeamF(4, "%s: no memory for material '%s'", fileName.cstr(), name);
                result = false;
                break;
            }
            sourceHash = key.hash;
            accept = true;
            MaterialClass* cls = nullptr;
            if (line->numTokens > 2 && parser.GetToken(2)->text == CParser::TDoubleDot) {
                if (line->numTokens < 4) {
                    parser.CurrentToken(3);
                    parser.LError("%s", CParser::UnexpEolError);
                    result = false;
                    break;
                }
                const char* className = parser.GetToken(3)->text;
                if (qlr_strcmpi(className, "Null") != 0) {
                    // Materials of a file mostly share their class (and
                    // the parser gives equal words one text).
                    if (lastClass && (className == lastClassText || std::strcmp(lastClass->GetName(), className) == 0))
                        cls = lastClass;
                    else
                        cls = lastClass = m_pSystem->FindMaterialClass(CStr(className));
                    lastClassText = className;
                    if (!cls) {
                        parser.LError("Unknown material class %s", className);
                        accept = false;
                    }
                    if (line->numTokens > 4) {
                        parser.CurrentToken(4);
                        if (!parser.AssertToken(CParser::TLBracket)) {
                            result = false;
                            break;
                        }
                        // One token of any kind, then ")".
                        if (parser.EndOfLine()) {
                            parser.LError("%s", CParser::UnexpEolError);
                            result = false;
                            break;
                        }
                        parser.NextToken(false);
                        if (!parser.AssertToken(CParser::TRBracket)) {
                            result = false;
                            break;
                        }
                    }
                }
            }
            if (cls && material && !material->SetMaterialClass(cls)) {
                parser.LError("Can't set material class %s", cls->GetName() ? cls->GetName() : "");
                result = false;
                continue;
            }
            MaterialClass* sourceClass = material ? material->GetMaterialClass() : nullptr;
            if (pool) {
                source = MaterialSource::NewInPool(pool, CStr(name), material, sourceClass);
            } else {
                source = new MaterialSource(CStr(name), material, sourceClass);
                // The copy of the name comes out empty when memory refuses it.
                if (source && std::strcmp(source->GetName(), name) != 0) {
                    delete source;
                    source = nullptr;
                }
            }
            if (!source) {
                LogSeamF(4, "%s: no memory for material '%s'", fileName.cstr(), name);
                result = false;
                break;
            }
            const char* file = parser.GetModule(line->module)->name;
            if (file != lastFile && (!lastFile || std::strcmp(lastFile, file) != 0)) {
                fileIndex = AddFile(file);
                lastFile = file;
                if (fileIndex < 0) {
                    LogSeamF(4, "%s: no memory to keep the materials", fileName.cstr());
                    result = false;
                    break;
                }
            }
            source->m_iFileIndex = fileIndex;
            continue;
        }
        if (!source) {
            parser.LError("%s", CParser::SequenceError);
            result = false;
            continue;
        }
        if (keyword == Reader::LINE_DESCRIPTION) {
            source->SetDescription(CStr(t2 ? t2->text : ""));
            continue;
        }
        if (keyword == Reader::LINE_DEFORM) {
            reader.ReadDeform(*source, t1->text, t2);
            continue;
        }
        if (!reader.ReadVariable(*source, t1, t2, physical))
            stopped = true;
    }
    if (source) {
        // A block the file leaves open (or the reading stopped inside):
        // its material keeps what it had, the source goes.
        if (!stopped && result)
            LogSeamF(4, "%s: material '%s' is not closed", fileName.cstr(), source->GetName());
        if (!stopped)
            result = false;
        delete source;
    }
    SortReadSources(sorted);
    return result;
}

// ---- The writer --------------------------------------------------------------------------

namespace {

bool IsFourLightFlags(const MaterialSource::MatSrcVarFlags& flags)
{
    return flags.GetNumFlags() >= 4 && flags.IsFlagSet("noambient") && flags.IsFlagSet("nospecular") &&
           flags.IsFlagSet("nodiffuse") && flags.IsFlagSet("noenvironment");
}

void WriteVariable(String& out, const MaterialSource::MatSrcVar& var)
{
    const auto* flags = var.GetType() == DVT_FLAGS || var.GetType() == DVT_TEXTURE
                            ? dynamic_cast<const MaterialSource::MatSrcVarFlags*>(&var)
                            : nullptr;
    if (var.GetType() == DVT_FLAGS && (!flags || flags->GetNumFlags() == 0))
        return;
    const char* name = var.GetName() ? var.GetName() : "";
    // A line without a value would stop the reading of the whole file: a
    // variable that has no value (no reference, no text, no texture names)
    // is left out, as it sets nothing.
    if (!IsEditorData(name)) {
        if (var.GetType() == DVT_TEXTURE) {
            const auto* tex = dynamic_cast<const MaterialSource::MatSrcVarTexture*>(&var);
            if (!tex || tex->GetNumTextures() == 0)
                return;
        } else if (var.GetType() != DVT_FLAGS && !var.IsVariableReference() && !*var.GetText()) {
            return;
        }
    }
    Put(out, "\t");
    Put(out, std::strcmp(name, "physmaterial") == 0 ? "surfparm" : name);
    Put(out, " ");
    if (var.IsVariableReference() && var.GetType() != DVT_TEXTURE) {
        AppendReference(out, var.GetReference());
        Put(out, "\n");
        return;
    }
    switch (var.GetType()) {
    case DVT_FLOAT:
    case DVT_INT:
    case DVT_BOOL: Put(out, var.GetText()); break;
    case DVT_STRING:
        // Editor data is kept as the line had it, quotes included.
        if (IsEditorData(name))
            Put(out, var.GetText());
        else
            AppendQuoted(out, var.GetText());
        break;
    case DVT_VECTOR:
    case DVT_MATRIX:
    case DVT_COLOR: AppendQuoted(out, var.GetText()); break;
    case DVT_TEXTURE: {
        const auto* tex = dynamic_cast<const MaterialSource::MatSrcVarTexture*>(&var);
        for (uint i = 0; tex && i < tex->GetNumTextures(); ++i) {
            if (i)
                Put(out, ",");
            const char* t = tex->GetTexture(i);
            if (t[0] == '$')
                Put(out, t);
            else
                AppendQuoted(out, t);
        }
        for (uint i = 0; flags && i < flags->GetNumFlags(); ++i) {
            Put(out, " ");
            const char* f = flags->GetFlag(i);
            if (std::strcmp(f, "anim") != 0) {
                Put(out, f);
                continue;
            }
            Put(out, "anim(");
            if (var.IsVariableReference()) {
                const MaterialSource::VariableRef& ref = var.GetReference();
                if (ref.cls && ref.cls->GetName()) {
                    Put(out, ref.cls->GetName());
                    Put(out, " ");
                }
                Put(out, ReferenceName(ref));
            } else {
                char rate[64];
                std::snprintf(rate, sizeof rate, "%.f", static_cast<double>(tex ? tex->m_fAnimRate : 0.0f));
                Put(out, rate);
            }
            Put(out, ")");
        }
        break;
    }
    case DVT_FLAGS:
        if (std::strcmp(name, "surfparm") == 0) {
            for (uint i = 0; i < flags->GetNumFlags(); ++i) {
                if (i)
                    Put(out, "\n\tsurfparm ");
                Put(out, flags->GetFlag(i));
            }
        } else if (std::strcmp(name, "passmask") == 0 && IsFourLightFlags(*flags)) {
            Put(out, "nolight");
        } else {
            for (uint i = 0; i < flags->GetNumFlags(); ++i) {
                if (i)
                    Put(out, " ");
                Put(out, flags->GetFlag(i));
            }
        }
        break;
    default: break;
    }
    Put(out, "\n");
}

void WriteSource(String& out, const MaterialSource& s, const MaterialSystem* system)
{
    Put(out, "material \"");
    Put(out, s.GetName());
    Put(out, "\": ");
    if (const MaterialClass* cls = s.GetMaterialClass())
        Put(out, cls->GetName() ? cls->GetName() : "");
    else
        Put(out, "Null");
    Put(out, "\n{\n");
    if (*s.GetDescription()) {
        Put(out, "\tdescription ");
        AppendQuoted(out, s.GetDescription());
        Put(out, "\n");
    }
    const uint n = s.GetNumVariables();
    Array<uchar> written;
    for (uint i = 0; i < n; ++i)
        written.Insert(0);
    const auto writeNamed = [&](const char* name) {
        for (uint i = 0; i < n; ++i) {
            const MaterialSource::MatSrcVar* v = s.GetVariable(i);
            if (!written[i] && v->GetName() && name && std::strcmp(v->GetName(), name) == 0) {
                WriteVariable(out, *v);
                written[i] = 1;
                return;
            }
        }
    };
    for (uint p = 0; system && p < system->GetNumProperties(); ++p)
        writeNamed(system->GetProperty(p)->m_Name);
    if (const MaterialClass* cls = s.GetMaterialClass())
        for (uint d = 0; d < cls->GetNumVariables(); ++d)
            writeNamed(cls->GetVariableDef(d)->m_Name);
    for (uint i = 0; i < n; ++i)
        if (!written[i])
            WriteVariable(out, *s.GetVariable(i));

    for (uint d = 0; d < s.GetNumDeformFuncs(); ++d) {
        const MaterialSource::DeformFunc* f = s.GetDeformFuncs(d);
        const MaterialDeformDesc* desc = nullptr;
        for (const MaterialDeformDesc* const* e = system ? system->GetDeformFuncs() : nullptr; e && *e; ++e)
            if ((*e)->parm.value.i == f->type) {
                desc = *e;
                break;
            }
        if (!desc)
            continue;
        Put(out, "\t");
        Put(out, desc->parm.name);
        Put(out, " ");
        for (uint p = 0; p < f->numParms && p < 4; ++p) {
            const MaterialSource::MatSrcVar& parm = f->parms[p];
            if (parm.IsVariableReference()) {
                AppendReference(out, parm.GetReference());
            } else {
                switch (parm.GetType()) {
                case DVT_VECTOR:
                case DVT_MATRIX:
                case DVT_COLOR: AppendQuoted(out, parm.GetText()); break;
                case DVT_FLOAT:
                case DVT_INT:
                case DVT_BOOL:
                case DVT_STRING: Put(out, parm.GetText()); break;
                default: break;
                }
            }
            Put(out, " ");
        }
        Put(out, "\n");
    }
    Put(out, "}\n\n");
}

// The include lines of a file as it stands, each with its line break.
void ReadIncludeLines(FileSystem* fs, const char* name, String& out)
{
    void* data = nullptr;
    int size = 0;
    const int got = fs->Load(name, &data, &size, true);
    if (!data)
        return;
    const char* text = static_cast<const char*>(data);
    const int length = got > 0 && size > 0 ? size : 0;
    int start = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && text[i] != '\n')
            continue;
        int p = start;
        while (p < i && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        if (i - p >= 8 && std::strncmp(text + p, "#include", 8) == 0) {
            int e = i;
            while (e > start && (text[e - 1] == '\r' || text[e - 1] == ' ' || text[e - 1] == '\t'))
                --e;
            String line;
            line.Assign(text + start, static_cast<uint>(e - start));
            Put(out, line.cstr());
            Put(out, "\n");
        }
        start = i + 1;
    }
    fs->UnloadFile(data);
}

void AppendError(char* errors, uint errorsSize, const char* file)
{
    if (!errors || errorsSize == 0)
        return;
    char message[1024];
    std::snprintf(message, sizeof message, "File '%s' cannot be opened.\n", file);
    const size_t used = strnlen(errors, errorsSize);
    if (used >= errorsSize)
        return;
    const size_t add = std::strlen(message);
    if (used + add + 1 < errorsSize)
        std::memcpy(errors + used, message, add + 1);
}

// Writes the text to name through a temporary file that replaces it.
bool WriteFileReplacing(FileSystem* fs, const char* name, const String& text)
{
    String temporary(name);
    Put(temporary, ".tmp");
    VFile* file = fs->Open(temporary.cstr(), FILEMODE_CREATE);
    if (!file)
        return false;
    const int length = static_cast<int>(text.Length());
    const bool written = file->Write(text.cstr(), length) == length;
    file->Close();
    if (!written || !fs->Rename(temporary.cstr(), name)) {
        fs->Delete(temporary.cstr());
        return false;
    }
    return true;
}

} // namespace

bool MaterialSourceCollection::SaveMaterialsToScript(uint flags, char* errors, uint errorsSize)
{
    if (!errors)
        errorsSize = 0;
    for (MaterialSource* s : m_Materials) {
        if (s->IsChanged() && s->m_iFileIndex >= 0 && static_cast<uint>(s->m_iFileIndex) < m_Changed.Count())
            m_Changed[static_cast<uint>(s->m_iFileIndex)] = 1;
        s->ClearChanged();
    }
    Array<MaterialSource*> order;
    for (MaterialSource* s : m_Materials)
        order.Insert(s);
    std::stable_sort(order.begin(), order.end(), [](const MaterialSource* a, const MaterialSource* b) {
        return std::strcmp(a->GetName(), b->GetName()) < 0;
    });

    FileSystem* fs = GetFileSystem();
    bool result = true;
    const uint numFiles = m_Files.Count();
    for (uint file = 0; file < numFiles; ++file) {
        if ((flags & 1) && !m_Changed[file])
            continue;
        String text;
        bool any = false;
        const char* previous = nullptr;
        for (MaterialSource* s : order) {
            const bool repeated = previous && std::strcmp(previous, s->GetName()) == 0;
            previous = s->GetName();
            if (repeated || s->m_iFileIndex != static_cast<int>(file))
                continue;
            if (!any && fs)
                ReadIncludeLines(fs, m_Files[file], text);
            if (!any && text.Length())
                Put(text, "\n");
            any = true;
            WriteSource(text, *s, m_pSystem);
        }
        if (!any)
            continue;
        if (!fs || !WriteFileReplacing(fs, m_Files[file], text)) {
            AppendError(errors, errorsSize, m_Files[file]);
            result = false;
        }
    }
    for (uint file = 0; file < m_Changed.Count(); ++file)
        m_Changed[file] = 0;
    return result;
}

} // namespace qlr
