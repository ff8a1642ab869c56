// The shader sources of the shader file and of the files it includes, with
// the list of those files: read from the parsed text, and written back file
// by file.
//
// The file's syntax: the word sound (in any case, of any token kind) and a
// quoted name open a shader; inside, "{" is ignored, "}" closes it, a quoted
// string is a sample name and any other word is a parameter name followed
// by its value. Extensions are cut from shader and sample names.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_strings.h"
#include "resources/qlr_basesource.h"

namespace qlr {

class CParser;
class SoundShaderClass;
class SoundShaderSource;

class QLR_API SoundShaderCollection : public BaseSourceCollection {
public:
    // Longest sample name, shader name and file path handled.
    static constexpr uint MAX_NAME = 255;

    SoundShaderCollection() = default;
    ~SoundShaderCollection() override;

    // Marks the source's file modified (nothing for a source without one).
    void ChangeSource(BaseSource* source) override;
    // False when the name is taken; else a shader source without a file
    // gets the best matching one and its file is marked modified.
    bool AddSource(BaseSource* source) override;

    int FindSourceFile(CStr path) const;
    // Appends a file record, not modified; answers its index (-1 when the
    // record could not be stored).
    int AddSourceFile(CStr path);
    uint GetNumSourceFiles() const { return m_Files.Count(); }
    CStr GetSourceFilePath(uint index) const { return CStr(m_Files[index].path.cstr()); }
    bool IsSourceFileModified(uint index) const { return m_Files[index].modified != 0; }
    void SetSourceFileModified(uint index, bool modified) { m_Files[index].modified = modified ? 1 : 0; }

    // Notes that the file includes another (the name as the include gives
    // it); a pair noted before is kept once.
    void AddInclude(CStr file, CStr included);

    // Writes the sources of the modified files (every file with all) back,
    // in name order; files that cannot be opened are skipped. A file
    // written anew starts with the includes it carried out when it was
    // read. A name holding a '.' is written with one more at its end, which
    // reading cuts again. False when a file was skipped or a write fell
    // short.
    bool Save(bool all);

    // Reads the shaders of a parsed text into the collection. False at the
    // first error, reported through the parser as "file(line) message".
    bool Read(CParser& parser, const SoundShaderClass* cls);

    // The name without its extension (from the last '.'), at most MAX_NAME
    // characters, into buffer (MAX_NAME + 1 bytes).
    static const char* StripExtension(const char* name, char* buffer);
    // Whether a sample name may name a file: not absolute, no "..", not
    // longer than MAX_NAME.
    static bool IsSafeSampleName(const char* name);

private:
    struct SourceFile {
        String path;
        uint modified = 0;
        using QlrRelocatable = void;
    };

    // The file for a source added without one: the first whose base name
    // (without folder and extension) occurs in the lower-cased shader name,
    // else file 0.
    int FindBestFile(CStr name) const;

    struct IncludeRecord {
        String file;
        String included;
        using QlrRelocatable = void;
    };

    Array<SourceFile> m_Files;
    HashMap<const char*, int> m_FileIndex;
    Array<IncludeRecord> m_Includes; // in the order they were carried out
};

} // namespace qlr
