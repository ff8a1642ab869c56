// The engine's file system: one name space over an ordered list of mounts
// (directories of the operating system and pak archives), a table of file
// handles and, for files of the operating system, a page cache.
//
// Names: "$" + mount name + ":" + rest reaches one mount; names that start
// with '.', '/' or '\' (or "x:/") address the operating system directly;
// every other name is searched in the mounts by ascending order value.
// Names that come from data, scripts, saves or the network go through
// CheckName / OpenChecked, which refuse the direct forms and "..".
//
// IFileSystem (files/qlr_ifilesystem.h) implements this interface over
// mounts; its back end over the operating system is IFileSystemPosix.
#pragma once
#include "common/qlr_strings.h"
#include "core/qlr_module.h"
#include "files/qlr_vfile.h"

namespace qlr {

class MemoryBuffer;
class VFindFile;

enum ContentType { CONTENT_DEFAULT = 0 };

// The engine's file system module.
class QLR_API FileSystem : public Module {
    QLR_TYPE_INFO(FileSystem, Module, MODULE_FILESYSTEM)
public:
    static constexpr int MAX_NAME = 256;

    FileSystem() = default;
    // No longer the current file system, if it was.
    ~FileSystem() override;

    // Makes this the current file system (also when the engine that holds
    // it becomes current).
    void SetCurrent() override;

    static void SetProductID(uint id) { m_iProductID = id; }

    virtual bool Add(const char* path, uint flags, const char* name, int order) = 0;
    virtual bool AddFileSystem(VFile* archiveFile, const char* path, uint flags, const char* name, int order) = 0;
    virtual bool Remove(const char* name) = 0;
    virtual void RemoveAll() = 0;
    virtual int GetNumFileSystems() = 0;
    virtual const char* GetFileSystemName(int index) = 0;
    virtual const char* GetFileSystemPath(int index) = 0;
    virtual VFindFile* FindFile(const char* pattern, SFileDescription& description, uint flags) = 0;
    virtual int Load(const char* name, void** data, int* size, bool addTerminator) = 0;
    virtual void UnloadFile(void* data) = 0;
    virtual VFile* GlobalOpen(const char* path, uint mode) = 0;
    virtual VFile* Open(int handle, uint mode) = 0;
    virtual VFile* Open(const char* name, uint mode) = 0;
    virtual VFile* CreateContent(const char* name, const wchar* title, int size) = 0;
    virtual bool SaveContent(ContentType type, const char* name, const wchar* title, const wchar* description,
                             const void* data, int size) = 0;
    virtual bool LoadContent(ContentType type, const char* name, MemoryBuffer& buffer) = 0;
    virtual bool GetAbsoluteName(const char* name, char* output, bool mustExist) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool GetFileDescription(const char* name, SFileDescription& description) = 0;
    virtual bool SetFileDescription(const char* name, const SFileDescription& description) = 0;
    virtual bool GetDirectoryOfFile(const char* name, char* output) = 0;
    virtual bool GetRelativeName(const char* systemName, char* output) = 0;
    virtual bool Delete(const char* name) = 0;
    // Renames a file within its directory mount (the new name is taken in
    // the mount that holds the old one), replacing a file of the new name in
    // one step; false when the old file is not found or either name leaves
    // the mount.
    virtual bool Rename(const char* from, const char* to) = 0;
    virtual bool CopyFileA(const char* destination, const char* source) = 0;
    virtual bool MakeDirectory(const char* name) = 0;
    virtual char* GetFreeFileName(const char* format, char* buffer, int count) = 0;
    virtual int FreeHandle(int handle) = 0;
    virtual const char* GetNameFromHandle(int handle) = 0;
    virtual int GetOrdinalNumberFromHandle(int handle) = 0;
    virtual int GetLastError() { return 0; }
    virtual void SetLastError(FileError) {}
    virtual void SetFileSigns(const char* list) = 0;

    // Names from outside the program (data, scripts, saves, network): no
    // names of the operating system, no "..", no control characters, and
    // writes (modes 2 and 3) only into the "profile" and "saves" mounts.
    // CreateContent, SaveContent and LoadContent take checked names only;
    // every other write through the mounts refuses ".." and control
    // characters too.
    virtual bool CheckName(const char* name, uint mode) = 0;
    virtual VFile* OpenChecked(const char* name, uint mode) = 0;

    // Copies the name with every '/' and '\' turned into the system's
    // separator; answers its length.
    static int ConvertToSystemName(char* destination, const char* name);
    // Lower case, '\' turned into '/'.
    static void ConvertToInternalName(char* destination, const char* name);
    // a without trailing separators, '/', b without leading separators
    // (the '/' only when something of a remains).
    static void ConcatenatePath(char* destination, const char* a, const char* b);
    static String ConcatenatePath(const char* a, const char* b);
    // Moves what follows the last separator into destination and cuts the
    // path after that separator; answers the path.
    static char* GetPathPart(char* destination, char* path);
    // Without case; '?' is any one character but '.', '*' any sequence.
    static bool MatchPattern(const char* name, const char* pattern);
    static bool IsAbsoluteFileName(const char* name);

    static uint m_iProductID;
};

// The current file system (null before creation and after destruction).
QLR_API FileSystem* GetFileSystem();
QLR_API bool IsFileSystem();
// Creates the operating system's file system and makes it current.
QLR_API FileSystem* CreateFileSystem(const char* profileName, bool log);

// A search over directory entries; the back end's form does the work.
class QLR_API VFindFile {
public:
    QLR_MEMORY_OPERATORS
    virtual bool GetNext(SFileDescription& description) = 0;
    virtual void Close() = 0;
    virtual ~VFindFile() = default;
};

// What the game program does at start: without file signs (a marker that
// still begins with '$') it mounts "patch00.pak" to "patch31.pak" from the
// program's folder, at orders -1 to -32, up to the first missing one;
// otherwise it hands the marker to SetFileSigns.
QLR_API void SignFiles(FileSystem* fs, const char* marker);
// The command line's mod path, searched before everything else (order -100).
QLR_API bool MountModPath(FileSystem* fs, const char* path);

} // namespace qlr
