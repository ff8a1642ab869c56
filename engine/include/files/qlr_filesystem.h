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

    // Every method takes null names and answers its failure for them; a
    // name of MAX_NAME characters or more names no file. The output buffers
    // of the name queries hold MAX_NAME characters and are emptied first.

    // ---- Mounts
    // Mounts a directory or a pak archive of the operating system under the
    // name (may be null) at the order (lower is searched first). True when
    // mounted, also when that path is mounted already; false for a path that
    // does not exist (logged with MOUNT_LOG_INVALID) or an archive that
    // cannot be read. A taken order leaves the new mount reachable through
    // its name only.
    virtual bool Add(const char* path, uint flags, const char* name, int order) = 0;
    // Mounts the archive file (owned from then on, closed on failure) or,
    // without one, the directory path. False, logged, when the archive
    // cannot be read.
    virtual bool AddFileSystem(VFile* archiveFile, const char* path, uint flags, const char* name, int order) = 0;
    // Mounts stay until RemoveAll: always true.
    virtual bool Remove(const char* name) = 0;
    virtual void RemoveAll() = 0;
    // The mounts in search order; name and path of one, or null for an
    // index outside 0 .. GetNumFileSystems() - 1.
    virtual int GetNumFileSystems() = 0;
    virtual const char* GetFileSystemName(int index) = 0;
    virtual const char* GetFileSystemPath(int index) = 0;

    // ---- Reading and opening
    // A search over the directory entries the pattern names (through the
    // mounts, or one mount, or the operating system), with the first match
    // in description; null when nothing matches. The caller closes it.
    virtual VFindFile* FindFile(const char* pattern, SFileDescription& description, uint flags) = 0;
    // Reads the whole file: into *data when it is not null (the caller's
    // buffer, large enough), else into a new block of the memory manager
    // (one byte more with addTerminator, which writes a zero after the
    // bytes) that the caller gives back through UnloadFile. Answers 1 with
    // *size the bytes read (fewer than the length when the file came up
    // short); 0 when the file cannot be opened, the block cannot be had or
    // the read fails, *data then untouched (null when it was null) and
    // *size unchanged. Never negative.
    virtual int Load(const char* name, void** data, int* size, bool addTerminator) = 0;
    // Frees a block Load made (null is allowed).
    virtual void UnloadFile(void* data) = 0;
    // Opens a name of the operating system as it stands, past the mounts;
    // null when it cannot be opened. Names from outside never come here.
    virtual VFile* GlobalOpen(const char* path, uint mode) = 0;
    // Opens the file a handle names (from a find or an archive entry); null
    // for -1, a freed or an unknown handle, or a file that cannot be opened.
    virtual VFile* Open(int handle, uint mode) = 0;
    // Opens a name (see the names above) in the mode (FILEMODE_READ,
    // FILEMODE_UPDATE, FILEMODE_CREATE, with FILEMODE_NOPREREAD); null when
    // no mount holds it, the mount is unknown, or a write would leave its
    // mount. The caller closes the file.
    virtual VFile* Open(const char* name, uint mode) = 0;
    // Creates a file for a save by a checked "$mount:" name of the profile
    // or saves mount; null for any other name or when it cannot be made.
    virtual VFile* CreateContent(const char* name, const wchar* title, int size) = 0;
    // CreateContent and the size bytes of data written; false unless every
    // byte reached the file.
    virtual bool SaveContent(ContentType type, const char* name, const wchar* title, const wchar* description,
                             const void* data, int size) = 0;
    // Appends the file of a checked name to the buffer at its position;
    // false when it cannot be opened, the buffer cannot grow, or fewer bytes
    // than its length arrived (those that did are appended).
    virtual bool LoadContent(ContentType type, const char* name, MemoryBuffer& buffer) = 0;

    // ---- Names and entries
    // The system name of a name: for a name of the operating system the name
    // itself; for "$mount:" names the path in that directory mount (which
    // must exist with mustExist); else the first directory mount that holds
    // the file. False (output empty) when none does.
    virtual bool GetAbsoluteName(const char* name, char* output, bool mustExist) = 0;
    // Whether some mount (or the operating system, for its names) holds the
    // name.
    virtual bool FileExists(const char* name) = 0;
    // The entry of a file, or of a directory of a directory mount; false
    // when there is none.
    virtual bool GetFileDescription(const char* name, SFileDescription& description) = 0;
    // Sets the times and attributes of a file opened for update; false when
    // it cannot be opened or changed.
    virtual bool SetFileDescription(const char* name, const SFileDescription& description) = 0;
    // The mount-relative folder of the first mount that holds the file
    // (empty for its top); false when none does.
    virtual bool GetDirectoryOfFile(const char* name, char* output) = 0;
    // The mount-relative name of a system name below a directory mount (a
    // relative name is only made internal: lower case, '/'); false when no
    // directory mount holds it.
    virtual bool GetRelativeName(const char* systemName, char* output) = 0;
    // Deletes a file or an empty folder of a directory mount (or of the
    // operating system, for its names); false when not found, read-only,
    // outside the mount, or the system refuses.
    virtual bool Delete(const char* name) = 0;
    // Renames a file within its directory mount (the new name is taken in
    // the mount that holds the old one), replacing a file of the new name in
    // one step; false when the old file is not found or either name leaves
    // the mount.
    virtual bool Rename(const char* from, const char* to) = 0;
    // Copies source to destination (created or replaced) through the
    // mounts; false when either cannot be opened or a write falls short.
    virtual bool CopyFileA(const char* destination, const char* source) = 0;
    // Makes a folder in the first directory mount that can hold it (true
    // when it is there already); false when none can.
    virtual bool MakeDirectory(const char* name) = 0;
    // The first of format(0) .. format(count - 1) that no mount holds,
    // written into buffer (MAX_NAME characters); null when all exist.
    virtual char* GetFreeFileName(const char* format, char* buffer, int count) = 0;

    // ---- Handles
    // Drops one reference of a handle and answers the references left (0
    // when freed, and for -1, an unknown or an already freed handle).
    virtual int FreeHandle(int handle) = 0;
    // The name a handle was made for; null for -1 or an unknown handle.
    virtual const char* GetNameFromHandle(int handle) = 0;
    // (mount index << 24) | entry value of a handle of a listed mount; -1
    // for any other.
    virtual int GetOrdinalNumberFromHandle(int handle) = 0;
    // The back end's last error (0: none).
    virtual int GetLastError() { return 0; }
    virtual void SetLastError(FileError) {}
    // The comma-separated file signs, replacing the set (null: empty).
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
