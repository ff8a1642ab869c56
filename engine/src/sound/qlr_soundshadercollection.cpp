#include "sound/qlr_soundshadercollection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "files/qlr_tparser.h"
#include "files/qlr_vfile.h"
#include "sound/qlr_soundshaderclass.h"
#include "sound/qlr_soundshadersource.h"

namespace qlr {

namespace {

// The next token of the whole text, across lines; false at the end.
bool Advance(CParser& parser)
{
    if (parser.NextToken(false))
        return true;
    while (parser.NextLine(false)) {
        if (parser.GetCurrentTokenPtr())
            return true;
    }
    return false;
}

bool IsWord(const TToken* token, const char* text)
{
    return token->type != TT_QSTRING && std::strcmp(token->text, text) == 0;
}

// A value as the shader file writes it: the name of an equal named value,
// else the number.
void FormatValue(const BaseSource& source, uint index, char* out, size_t size)
{
    const BaseVariableDef& def = source.GetClass()->GetVariableDef(index);
    switch (def.Type()) {
    case DVT_FLOAT: {
        const float value = source.GetScalar(index);
        const char* name = def.FindEnumScalar(value);
        if (name)
            std::snprintf(out, size, "%s", name);
        else
            std::snprintf(out, size, "%f", value);
        return;
    }
    case DVT_INT: {
        const int value = source.GetInteger(index);
        const char* name = def.FindEnumInteger(value);
        if (name)
            std::snprintf(out, size, "%s", name);
        else
            std::snprintf(out, size, "%d", value);
        return;
    }
    case DVT_BOOL:
        std::snprintf(out, size, "%s", source.GetBoolean(index) ? "true" : "false");
        return;
    case DVT_STRING:
        std::snprintf(out, size, "\"%s\"", source.GetString(index).cstr() ? source.GetString(index).cstr() : "");
        return;
    default:
        *out = 0;
        return;
    }
}

bool WriteText(VFile* file, const char* text)
{
    const int length = static_cast<int>(std::strlen(text));
    return file->Write(text, length) == length;
}

// A shader or sample name as the file writes it: reading cuts from the last
// '.', so a name holding one gets one more at its end.
void QuoteName(const char* name, char* out, size_t size)
{
    std::snprintf(out, size, "\"%s%s\"", name, std::strchr(name, '.') ? "." : "");
}

} // namespace

SoundShaderCollection::~SoundShaderCollection() = default;

const char* SoundShaderCollection::StripExtension(const char* name, char* buffer)
{
    size_t length = std::strlen(name);
    if (const char* dot = std::strrchr(name, '.'))
        length = static_cast<size_t>(dot - name);
    if (length > MAX_NAME)
        length = MAX_NAME;
    std::memcpy(buffer, name, length);
    buffer[length] = 0;
    return buffer;
}

bool SoundShaderCollection::IsSafeSampleName(const char* name)
{
    if (std::strlen(name) > MAX_NAME)
        return false;
    if (std::strstr(name, ".."))
        return false;
    if (name[0] == '/' || name[0] == '\\' || FileSystem::IsAbsoluteFileName(name))
        return false;
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return false;
    return true;
}

void SoundShaderCollection::ChangeSource(BaseSource* source)
{
    auto* shader = dynamic_cast<SoundShaderSource*>(source);
    if (!shader)
        return;
    const int file = shader->GetFileIndex();
    if (file >= 0 && static_cast<uint>(file) < m_Files.Count())
        m_Files[static_cast<uint>(file)].modified = 1;
}

bool SoundShaderCollection::AddSource(BaseSource* source)
{
    if (!source || FindSource(source->GetName().cstr()))
        return false;
    auto* shader = dynamic_cast<SoundShaderSource*>(source);
    if (shader && shader->GetFileIndex() < 0 && m_Files.Count())
        shader->SetFileIndex(FindBestFile(source->GetName()));
    return BaseSourceCollection::AddSource(source);
}

int SoundShaderCollection::FindSourceFile(CStr path) const
{
    int index = -1;
    if (path.cstr() && m_FileIndex.Find(path.cstr(), index))
        return index;
    return -1;
}

int SoundShaderCollection::AddSourceFile(CStr path)
{
    SourceFile file;
    file.path = path.cstr();
    if (m_Files.Insert(file) < 0)
        return -1;
    const int index = static_cast<int>(m_Files.Count() - 1);
    m_FileIndex.Insert(m_Files[static_cast<uint>(index)].path.cstr(), index);
    return index;
}

int SoundShaderCollection::FindBestFile(CStr name) const
{
    char lower[MAX_NAME + 1];
    const char* text = name.cstr() ? name.cstr() : "";
    size_t n = 0;
    for (; n < MAX_NAME && text[n]; ++n)
        lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
    lower[n] = 0;
    for (uint i = 0; i < m_Files.Count(); ++i) {
        char base[MAX_NAME + 1];
        StripExtension(m_Files[i].path.cstr(), base);
        const char* slash = std::strrchr(base, '/');
        const char* stem = slash ? slash + 1 : base;
        if (std::strstr(lower, stem))
            return static_cast<int>(i);
    }
    return 0;
}

bool SoundShaderCollection::Read(CParser& parser, const SoundShaderClass* cls)
{
    if (!cls || parser.GetNumLines() == 0)
        return true;
    parser.BeginLine(0);
    if (!parser.GetCurrentTokenPtr() && !Advance(parser))
        return true;
    char name[MAX_NAME + 1];
    SoundShaderSource* current = nullptr;
    Array<String> samples;
    int lastModule = -1;
    int file = -1;
    do {
        const TToken* token = parser.GetCurrentTokenPtr();
        if (qlr_strcmpi(token->text, "sound") == 0) {
            if (current) {
                parser.LError("%s", CParser::SequenceError);
                return false;
            }
            if (!Advance(parser)) {
                parser.LError("%s", CParser::UnexpEofError);
                return false;
            }
            if (!parser.AssertType(TT_QSTRING))
                return false;
            StripExtension(parser.GetCurrentTokenPtr()->text, name);
            const int module = parser.GetCurrentLine()->module;
            if (module != lastModule) {
                const char* path = parser.GetModule(module)->name;
                file = FindSourceFile(CStr(path));
                if (file < 0)
                    file = AddSourceFile(CStr(path));
                lastModule = module;
            }
            auto* source = new SoundShaderSource(cls, name);
            if (!source) {
                parser.LError("%s", "Out of memory");
                return false;
            }
            source->SetFileIndex(file);
            if (!AddSource(source)) {
                parser.LError("Sound shader '%s' already exists", name);
                delete source;
                return false;
            }
            current = source;
        } else if (!current) {
            parser.LError("%s", CParser::SequenceError);
            return false;
        } else if (IsWord(token, "}")) {
            current->GetSamples().Swap(samples);
            samples.Clear();
            current = nullptr;
        } else if (IsWord(token, "{")) {
            // Only marks the body.
        } else if (token->type == TT_QSTRING) {
            StripExtension(token->text, name);
            if (!*name) {
                parser.LError("%s", "Empty sample name");
                return false;
            }
            if (!IsSafeSampleName(token->text)) {
                parser.LError("Sample name refused: %.64s", token->text);
                return false;
            }
            String sample(name);
            if (samples.Insert(sample) < 0) {
                parser.LError("%s", "Out of memory");
                return false;
            }
        } else {
            const int index = cls->GetVariableIndex(token->text);
            if (index < 0) {
                parser.LError("Unknown keyword %s", token->text);
                return false;
            }
            if (!Advance(parser)) {
                parser.LError("%s", CParser::UnexpEofError);
                return false;
            }
            if (!current->SetVariable(static_cast<uint>(index), CStr(parser.GetCurrentTokenPtr()->text))) {
                parser.LError("Bad value %s", parser.GetCurrentTokenPtr()->text);
                return false;
            }
        }
    } while (Advance(parser));
    return true;
}

void SoundShaderCollection::AddInclude(CStr file, CStr included)
{
    if (!file.cstr() || !included.cstr())
        return;
    for (const IncludeRecord& record : m_Includes)
        if (record.file == file.cstr() && record.included == included.cstr())
            return;
    IncludeRecord record;
    record.file = file.cstr();
    record.included = included.cstr();
    m_Includes.Insert(record);
}

bool SoundShaderCollection::Save(bool all)
{
    // Every source in name order (byte order).
    Array<SoundShaderSource*> order;
    for (uint i = 0; i < GetNumSources(); ++i) {
        if (auto* source = dynamic_cast<SoundShaderSource*>(GetSource(i)))
            order.Insert(source);
    }
    std::sort(order.begin(), order.end(), [](const SoundShaderSource* a, const SoundShaderSource* b) {
        return qlr::strcmp(a->GetName().cstr(), b->GetName().cstr()) < 0;
    });

    Array<VFile*> open;
    Array<uchar> tried; // per file: 0 not yet, 1 open, 2 refused
    for (uint i = 0; i < m_Files.Count(); ++i) {
        open.Insert(nullptr);
        tried.Insert(0);
    }
    bool ok = true;
    char line[1024];
    char value[256];
    char name[MAX_NAME + 4];
    for (SoundShaderSource* source : order) {
        const int index = source->GetFileIndex();
        if (index < 0 || static_cast<uint>(index) >= m_Files.Count())
            continue;
        const uint f = static_cast<uint>(index);
        if (!all && !m_Files[f].modified)
            continue;
        if (tried[f] == 0) {
            open[f] = OpenPlainFile(m_Files[f].path.cstr(), FILEMODE_CREATE);
            tried[f] = open[f] ? 1 : 2;
            if (!open[f]) {
                LogSeamF(3, "Cannot write sound shaders to %s", m_Files[f].path.cstr());
                ok = false;
            }
            for (const IncludeRecord& record : m_Includes) {
                if (!open[f] || !(record.file == m_Files[f].path.cstr()))
                    continue;
                std::snprintf(line, sizeof line, "#include \"%s\"\n", record.included.cstr());
                ok = WriteText(open[f], line) && ok;
            }
        }
        VFile* file = open[f];
        if (!file)
            continue;
        QuoteName(source->GetName().cstr(), name, sizeof name);
        std::snprintf(line, sizeof line, "sound %s\n{\n", name);
        ok = WriteText(file, line) && ok;
        for (const String& sample : source->GetSamples()) {
            QuoteName(sample.cstr(), name, sizeof name);
            std::snprintf(line, sizeof line, "\t%s\n", name);
            ok = WriteText(file, line) && ok;
        }
        for (uint v = 0; v < source->GetNumVariables(); ++v) {
            if (!source->IsVariableSet(v))
                continue;
            FormatValue(*source, v, value, sizeof value);
            std::snprintf(line, sizeof line, "\t%s %s\n", source->GetClass()->GetVariableDef(v).m_Name, value);
            ok = WriteText(file, line) && ok;
        }
        ok = WriteText(file, "}\n\n") && ok;
    }
    for (VFile* file : open) {
        if (file)
            file->Close();
    }
    return ok;
}

} // namespace qlr
