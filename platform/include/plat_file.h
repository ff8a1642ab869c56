// Files, directories and folders of the operating system, in the shape the
// engine's file back end expects: handles, positioned reads and writes,
// attribute words, find-first/next, the user's documents folder and the
// absolute names of files.
//
// Linux names are case-sensitive while the engine's data names are not:
// ResolvePath finds an existing path whatever the case of its components.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Attribute bits as the find and information calls report them.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000;
constexpr uint32_t FILE_ATTRIBUTE_ENCRYPTED = 0x4000;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Last-error codes the callers tell apart (errno values otherwise).
constexpr int ERROR_SUCCESS = 0;

// Seconds and nanoseconds since 1970-01-01 UTC.
struct FileTime {
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
};

struct FileInformation {
    uint32_t attributes = 0;
    FileTime creationTime;
    FileTime lastWriteTime;
    uint64_t size = 0;
};

enum class FileAccess {
    Read,      // an existing file, read only
    Update,    // an existing file, written in place
    ReadWrite, // an existing file, read and written in place
    Create,    // created or emptied, read and write
    Append,    // opened or created, written only at its end
};

using FileHandle = int;
constexpr FileHandle INVALID_FILE_HANDLE = -1;

// The path is used as given (see ResolvePath). INVALID_FILE_HANDLE on failure.
// When size is given it receives the file's size as opened (the status the
// open looks at anyway), so a caller needs no second look at the handle.
FileHandle CreateFile(const char* path, FileAccess access, uint64_t* size = nullptr);
// Opens an existing file for reading as given, asking the system nothing
// more: no status, so a directory opens as well and its reads fail with
// EISDIR. INVALID_FILE_HANDLE when it cannot be opened.
FileHandle OpenForReading(const char* path);
bool CloseFile(FileHandle file);
// Reads up to count bytes at the offset, retrying short reads until the end
// of the file; answers the bytes read or -1 (the last error set).
int64_t ReadFileAt(FileHandle file, void* buffer, size_t count, uint64_t offset);
// One read of up to count bytes at the offset, repeated only when a signal
// stopped it before any byte; answers the bytes read or -1 (the last error
// set). A regular file's reads are not cut short otherwise: fewer bytes
// than asked (count below 1 GiB) mean the file ends there.
int64_t ReadFileAtOnce(FileHandle file, void* buffer, size_t count, uint64_t offset);
// Writes at the offset; answers the bytes written or -1.
int64_t WriteFileAt(FileHandle file, const void* buffer, size_t count, uint64_t offset);
// Writes at the file's own position, which moves past the bytes (at the
// end for FileAccess::Append); answers the bytes written or -1.
int64_t WriteFile(FileHandle file, const void* buffer, size_t count);
// The process's standard error as a handle; it is never closed.
FileHandle GetStandardError();
bool GetFileInformationByHandle(FileHandle file, FileInformation* info);
// Sets the last-write time of an open file.
bool SetFileTime(FileHandle file, const FileTime& lastWrite);

// INVALID_FILE_ATTRIBUTES when the path does not exist.
uint32_t GetFileAttributes(const char* path);
bool GetFileInformation(const char* path, FileInformation* info);
// Only FILE_ATTRIBUTE_READONLY has a meaning here (the write permissions).
bool SetFileAttributes(const char* path, uint32_t attributes);
bool DeleteFile(const char* path);
// Renames a file, replacing a file of the new name at once (one step: a
// reader sees the old file or the new one, never a part).
bool MoveFile(const char* from, const char* to);
bool RemoveDirectory(const char* path);
// False with the last error EEXIST when the path already exists.
bool CreateDirectory(const char* path);

// The calling thread's errno after a failed call above.
int GetLastError();

// One directory entry of a search.
struct FindData {
    char name[256];
    FileInformation info;
};
struct FindState;
using FindHandle = FindState*;

// Lists the entries of a directory (including "." and ".."), in the order
// the system gives them. Null when the directory cannot be read or is empty.
// With `namesOnly` an entry whose type the listing gives takes no status
// query: its size and times are 0 and its attributes tell directory, other
// kinds and hidden names only (never read-only); an entry of unknown type is
// described in full.
FindHandle FindFirstFile(const char* directory, FindData* data, bool namesOnly = false);
bool FindNextFile(FindHandle find, FindData* data);
void FindClose(FindHandle find);

// The user's documents folder (XDG's, else the home folder), no trailing '/'.
bool GetDocumentsFolder(char* buffer, size_t size);
// The folder of the running program, with a trailing '/'.
bool GetModuleFolder(char* buffer, size_t size);
// Tests: GetModuleFolder answers `folder` (a trailing '/' added when it has
// none) in place of the program's folder, so that files a program finds
// beside itself can be laid out in a test's own folder; null gives the
// program's folder back.
void SetModuleFolder(const char* folder);
bool GetCurrentDirectory(char* buffer, size_t size);

// Finds the path on disk whose components equal those of `path` without
// regard to case (ASCII letters); an exact match is preferred. With
// leafMayBeMissing, a missing last component is kept as given once its
// folder is found (for files about to be created). Answers false when a
// component is missing or the result does not fit; `resolved` then holds
// `path` unchanged when it fits. Directory listings are cached and kept
// up to date (watched for changes where the system allows it, else read
// again after the folder changed), so files created later are found.
bool ResolvePath(const char* path, char* resolved, size_t size, bool leafMayBeMissing);

// The absolute name of an existing file, links and "." and ".." resolved,
// into out (size bytes, always terminated); false when the file does not
// exist or the name does not fit.
bool GetAbsolutePath(const char* path, char* out, size_t size);

} // namespace plat
