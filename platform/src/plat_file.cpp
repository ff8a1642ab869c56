#include "plat_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat {

namespace {

FileTime FromTimespec(const struct statx_timestamp& t)
{
    return FileTime{t.tv_sec, t.tv_nsec};
}

uint32_t AttributesOf(const char* name, mode_t mode)
{
    uint32_t attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!S_ISREG(mode))
        attributes |= FILE_ATTRIBUTE_SYSTEM; // devices, sockets, pipes
    if (!(mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    const char* leaf = std::strrchr(name, '/');
    leaf = leaf ? leaf + 1 : name;
    if (leaf[0] == '.' && std::strcmp(leaf, ".") != 0 && std::strcmp(leaf, "..") != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!attributes)
        attributes = FILE_ATTRIBUTE_ARCHIVE;
    return attributes;
}

bool Fill(int dir, const char* path, int flags, const char* name, FileInformation* info)
{
    struct statx sx;
    if (statx(dir, path, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    info->attributes = AttributesOf(name, sx.stx_mode);
    info->lastWriteTime = FromTimespec(sx.stx_mtime);
    // Not every file system keeps a birth time: the status change is the
    // nearest substitute.
    info->creationTime = (sx.stx_mask & STATX_BTIME) ? FromTimespec(sx.stx_btime) : FromTimespec(sx.stx_ctime);
    info->size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
    return true;
}

// Case-insensitive path resolution --------------------------------------

// A folder's names as last read, by their lower-case form (each form with
// its names in listing order), kept by the folder's device and inode. Where
// the system lets the folder be watched (inotify), the changes that come
// after the read are applied to the names as they are reported, so the
// names stay those of the folder without reading it again: a folder that
// takes many new files (a cache being filled) is read once, not once a
// file. Without a watch, a listing is read again when the folder changed
// since, or when it was read so soon after a change that a coarse clock
// could hide the next one.
struct Listing {
    int watch = -1;
    bool stale = false; // the watch lost events: read the folder again
    struct timespec changed = {};
    struct timespec read = {};
    std::unordered_map<std::string, std::vector<std::string>> names;
};

struct FolderKey {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderKey& other) const { return device == other.device && inode == other.inode; }
};

// The listings in the order they were read, looked up by walking them: a
// table hashed by the folders' inode numbers would lay its entries out
// differently in every run (the numbers are the file system's), so that
// the same calls took different paths through the table from run to run;
// a run that must repeat itself (a replay) could not. There are at most
// MAX_LISTINGS of them, and each lookup is dwarfed by the stat before it.
using ListingEntry = std::pair<FolderKey, Listing>;

std::mutex g_ListingLock;
std::vector<ListingEntry> g_Listings;

std::vector<ListingEntry>::iterator FindListing(const FolderKey& key)
{
    return std::find_if(g_Listings.begin(), g_Listings.end(),
                        [&key](const ListingEntry& entry) { return entry.first == key; });
}
// The watched folders by watch descriptor, and the descriptor of the
// process's watch queue (-2: not opened yet, -1: none to be had).
std::unordered_map<int, FolderKey> g_Watched;
int g_Notify = -2;
constexpr size_t MAX_LISTINGS = 512;
constexpr uint32_t WATCHED_CHANGES = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

std::string LowerCase(const char* text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return lower;
}

void AddName(Listing& listing, const char* name)
{
    std::vector<std::string>& same = listing.names[LowerCase(name)];
    for (const std::string& known : same)
        if (known == name)
            return;
    same.emplace_back(name);
}

void RemoveName(Listing& listing, const char* name)
{
    auto it = listing.names.find(LowerCase(name));
    if (it == listing.names.end())
        return;
    std::vector<std::string>& same = it->second;
    for (size_t i = 0; i < same.size(); ++i)
        if (same[i] == name) {
            same.erase(same.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    if (same.empty())
        listing.names.erase(it);
}

int WatchQueue()
{
    if (g_Notify == -2) {
        g_Notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (g_Notify < 0)
            g_Notify = -1;
    }
    return g_Notify;
}

// Applies every change the watches reported so far.
void ApplyWatchedChanges()
{
    if (g_Notify < 0)
        return;
    alignas(struct inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(g_Notify, buffer, sizeof buffer);
        if (n <= 0)
            return; // drained (or the queue failed: the listings keep what they know)
        for (ssize_t at = 0; at + ssize_t(sizeof(struct inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                for (auto& [key, listing] : g_Listings)
                    listing.stale = true;
                continue;
            }
            auto watched = g_Watched.find(event->wd);
            if (watched == g_Watched.end())
                continue;
            auto it = FindListing(watched->second);
            if (event->mask & IN_IGNORED) {
                // The folder is gone (or its watch was taken away).
                if (it != g_Listings.end() && it->second.watch == event->wd)
                    g_Listings.erase(it);
                g_Watched.erase(watched);
                continue;
            }
            if (it == g_Listings.end() || event->len == 0)
                continue;
            if (event->mask & (IN_CREATE | IN_MOVED_TO))
                AddName(it->second, event->name);
            if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                RemoveName(it->second, event->name);
        }
    }
}

void ForgetListings()
{
    for (auto& [key, listing] : g_Listings)
        if (listing.watch >= 0)
            ::inotify_rm_watch(g_Notify, listing.watch);
    g_Listings.clear();
    g_Watched.clear();
}

bool SameNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool Trusted(const Listing& listing, const struct stat& st)
{
    if (listing.watch >= 0)
        return !listing.stale;
    return listing.changed.tv_sec == st.st_mtim.tv_sec && listing.changed.tv_nsec == st.st_mtim.tv_nsec &&
           listing.read.tv_sec > st.st_mtim.tv_sec + 1;
}

// Reads the folder's names, watching it first where the system lets it, so
// that no change made while it is read goes unreported.
void ReadListing(const std::string& dir, const FolderKey& key, Listing& listing, const struct stat& st)
{
    listing.names.clear();
    listing.stale = false;
    listing.changed = st.st_mtim;
    clock_gettime(CLOCK_REALTIME, &listing.read);
    if (listing.watch < 0 && WatchQueue() >= 0) {
        const int watch = ::inotify_add_watch(g_Notify, dir.c_str(), WATCHED_CHANGES);
        // A watch on another folder than the one looked at (the path changed
        // meanwhile) is of no use.
        struct stat again;
        if (watch >= 0 && ::stat(dir.c_str(), &again) == 0 && again.st_dev == key.device && again.st_ino == key.inode) {
            listing.watch = watch;
            g_Watched[watch] = key;
        } else if (watch >= 0 && !g_Watched.count(watch)) {
            ::inotify_rm_watch(g_Notify, watch);
        }
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = ::readdir(d))
        AddName(listing, e->d_name);
    ::closedir(d);
}

// The actual name of `component` inside `dir`, or false.
bool FindComponent(const std::string& dir, const std::string& component, std::string& found)
{
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const FolderKey key{st.st_dev, st.st_ino};
    std::lock_guard<std::mutex> guard(g_ListingLock);
    ApplyWatchedChanges();
    auto it = FindListing(key);
    if (it == g_Listings.end() || !Trusted(it->second, st)) {
        if (it == g_Listings.end()) {
            if (g_Listings.size() >= MAX_LISTINGS)
                ForgetListings();
            g_Listings.emplace_back(key, Listing());
            it = g_Listings.end() - 1;
        }
        ReadListing(dir, key, it->second, st);
    }
    auto same = it->second.names.find(LowerCase(component.c_str()));
    if (same == it->second.names.end())
        return false;
    for (const std::string& name : same->second) {
        if (SameNoCase(name.c_str(), component.c_str()) && Exists(dir + "/" + name)) {
            found = name;
            return true;
        }
    }
    return false;
}

} // namespace

FileHandle CreateFile(const char* path, FileAccess access, uint64_t* size)
{
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Update:
        flags |= O_WRONLY;
        break;
    case FileAccess::ReadWrite:
        flags |= O_RDWR;
        break;
    case FileAccess::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case FileAccess::Append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    }
    int fd;
    do
        fd = ::open(path, flags, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return INVALID_FILE_HANDLE;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return INVALID_FILE_HANDLE;
    }
    if (size)
        *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

FileHandle OpenForReading(const char* path)
{
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd < 0 ? INVALID_FILE_HANDLE : fd;
}

bool CloseFile(FileHandle file)
{
    return file >= 0 && ::close(file) == 0;
}

namespace {

// Repeats a transfer (given the bytes done so far) until count bytes have
// moved or it moves none, retrying after signals; answers the bytes moved,
// or -1 when an error came before any byte did.
template <class Transfer> int64_t TransferAll(size_t count, Transfer transfer)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = transfer(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done ? static_cast<int64_t>(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

} // namespace

int64_t ReadFileAt(FileHandle file, void* buffer, size_t count, uint64_t offset)
{
    return TransferAll(count, [&](size_t done) {
        return ::pread(file, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(offset + done));
    });
}

int64_t ReadFileAtOnce(FileHandle file, void* buffer, size_t count, uint64_t offset)
{
    ssize_t n;
    do
        n = ::pread(file, buffer, count, static_cast<off_t>(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

int64_t WriteFileAt(FileHandle file, const void* buffer, size_t count, uint64_t offset)
{
    return TransferAll(count, [&](size_t done) {
        return ::pwrite(file, static_cast<const char*>(buffer) + done, count - done,
                        static_cast<off_t>(offset + done));
    });
}

int64_t WriteFile(FileHandle file, const void* buffer, size_t count)
{
    return TransferAll(count, [&](size_t done) {
        return ::write(file, static_cast<const char*>(buffer) + done, count - done);
    });
}

FileHandle GetStandardError()
{
    return STDERR_FILENO;
}

bool GetFileInformationByHandle(FileHandle file, FileInformation* info)
{
    // Hidden-ness comes from the name, which a handle does not know.
    return Fill(file, "", AT_EMPTY_PATH, "", info);
}

bool SetFileTime(FileHandle file, const FileTime& lastWrite)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(lastWrite.seconds);
    times[1].tv_nsec = static_cast<long>(lastWrite.nanoseconds);
    return ::futimens(file, times) == 0;
}

uint32_t GetFileAttributes(const char* path)
{
    FileInformation info;
    return GetFileInformation(path, &info) ? info.attributes : INVALID_FILE_ATTRIBUTES;
}

bool GetFileInformation(const char* path, FileInformation* info)
{
    return path && *path && Fill(AT_FDCWD, path, 0, path, info);
}

bool SetFileAttributes(const char* path, uint32_t attributes)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return false;
    mode_t mode = st.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= static_cast<mode_t>(~(S_IWUSR | S_IWGRP | S_IWOTH));
    else
        mode |= S_IWUSR;
    return ::chmod(path, mode) == 0;
}

bool DeleteFile(const char* path)
{
    return ::unlink(path) == 0;
}
bool MoveFile(const char* from, const char* to)
{
    return ::rename(from, to) == 0;
}
bool RemoveDirectory(const char* path)
{
    return ::rmdir(path) == 0;
}
bool CreateDirectory(const char* path)
{
    return ::mkdir(path, 0777) == 0;
}

int GetLastError()
{
    return errno;
}

struct FindState {
    DIR* dir;
    bool namesOnly;
};

// The mode an entry's listed type stands for, with the owner's write bit
// (a listing does not tell it); 0 when the listing does not know the type.
static mode_t ListedMode(unsigned char type)
{
    switch (type) {
    case DT_UNKNOWN: return 0;
    case DT_DIR: return S_IFDIR | S_IWUSR;
    case DT_REG: return S_IFREG | S_IWUSR;
    case DT_LNK: return S_IFLNK | S_IWUSR;
    default: return S_IFIFO | S_IWUSR; // devices, sockets, pipes
    }
}

static bool NextEntry(FindHandle find, FindData* data)
{
    while (dirent* e = ::readdir(find->dir)) {
        size_t n = std::strlen(e->d_name);
        if (n >= sizeof(data->name))
            continue; // no name of the engine is that long
        std::memcpy(data->name, e->d_name, n + 1);
        if (find->namesOnly) {
            if (const mode_t mode = ListedMode(e->d_type)) {
                data->info = FileInformation{};
                data->info.attributes = AttributesOf(e->d_name, mode);
                return true;
            }
        }
        // The status by name within the open folder: no path to build, and
        // the system walks one name instead of the whole path.
        if (!Fill(::dirfd(find->dir), e->d_name, AT_SYMLINK_NOFOLLOW, e->d_name, &data->info))
            continue; // vanished meanwhile
        return true;
    }
    return false;
}

FindHandle FindFirstFile(const char* directory, FindData* data, bool namesOnly)
{
    DIR* d = ::opendir(directory && *directory ? directory : ".");
    if (!d)
        return nullptr;
    auto* find = new FindState{d, namesOnly};
    if (!NextEntry(find, data)) {
        FindClose(find);
        return nullptr;
    }
    return find;
}

bool FindNextFile(FindHandle find, FindData* data)
{
    return find && NextEntry(find, data);
}

void FindClose(FindHandle find)
{
    if (!find)
        return;
    ::closedir(find->dir);
    delete find;
}

static bool CopyOut(const std::string& text, char* buffer, size_t size)
{
    if (text.size() + 1 > size)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

static std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return {};
}

static bool IsDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool GetDocumentsFolder(char* buffer, size_t size)
{
    std::string home = HomeFolder();
    std::string config;
    if (const char* c = std::getenv("XDG_CONFIG_HOME"); c && *c)
        config = c;
    else if (!home.empty())
        config = home + "/.config";
    // user-dirs.dirs holds lines like XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::string documents;
    if (!config.empty()) {
        if (std::FILE* f = std::fopen((config + "/user-dirs.dirs").c_str(), "r")) {
            char line[1024];
            while (std::fgets(line, sizeof line, f)) {
                const char* key = "XDG_DOCUMENTS_DIR=\"";
                if (std::strncmp(line, key, std::strlen(key)) != 0)
                    continue;
                std::string value(line + std::strlen(key));
                size_t quote = value.find('"');
                if (quote == std::string::npos)
                    break;
                value.resize(quote);
                if (value.rfind("$HOME", 0) == 0)
                    value = home + value.substr(5);
                if (!value.empty() && value[0] == '/')
                    documents = value;
                break;
            }
            std::fclose(f);
        }
    }
    if (!IsDirectory(documents))
        documents = home;
    while (documents.size() > 1 && documents.back() == '/')
        documents.pop_back();
    return !documents.empty() && CopyOut(documents, buffer, size);
}

namespace {
std::mutex g_ModuleFolderLock;
std::string g_ModuleFolder; // set by SetModuleFolder; empty: the program's
} // namespace

void SetModuleFolder(const char* folder)
{
    std::lock_guard<std::mutex> lock(g_ModuleFolderLock);
    g_ModuleFolder = folder ? folder : "";
    if (!g_ModuleFolder.empty() && g_ModuleFolder.back() != '/')
        g_ModuleFolder += '/';
}

bool GetModuleFolder(char* buffer, size_t size)
{
    {
        std::lock_guard<std::mutex> lock(g_ModuleFolderLock);
        if (!g_ModuleFolder.empty())
            return CopyOut(g_ModuleFolder, buffer, size);
    }
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return false;
    path[n] = 0;
    std::string folder(path);
    folder.resize(folder.rfind('/') + 1);
    return CopyOut(folder, buffer, size);
}

bool GetCurrentDirectory(char* buffer, size_t size)
{
    return ::getcwd(buffer, size) != nullptr;
}

bool ResolvePath(const char* path, char* resolved, size_t size, bool leafMayBeMissing)
{
    std::string given(path ? path : "");
    auto give = [&](const std::string& text, bool ok) {
        if (!CopyOut(ok ? text : given, resolved, size))
            return false;
        return ok;
    };
    if (given.empty())
        return give(given, false);
    if (Exists(given))
        return give(given, true);

    // Walk the components: the exact name first, else a listing's match.
    std::string done;
    size_t pos = 0;
    if (given[0] == '/') {
        pos = 1;
    } else {
        done = ".";
    }
    bool first = true;
    while (pos <= given.size()) {
        size_t slash = given.find('/', pos);
        size_t end = slash == std::string::npos ? given.size() : slash;
        std::string component = given.substr(pos, end - pos);
        bool last = slash == std::string::npos;
        pos = end + 1;
        if (component.empty() || component == ".") {
            if (last)
                break;
            continue;
        }
        std::string base = done;
        std::string candidate = base + "/" + component;
        std::string found;
        if (component != ".." && !Exists(candidate)) {
            if (FindComponent(base.empty() ? std::string("/") : base, component, found))
                candidate = base + "/" + found;
            else if (!(last && leafMayBeMissing))
                return give(given, false);
        }
        done = candidate;
        if (first && given[0] != '/')
            done = done.substr(2); // drop the "./" used to walk the current folder
        first = false;
        if (last)
            break;
    }
    return give(done, true);
}

bool GetAbsolutePath(const char* path, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    out[0] = 0;
    if (!path || !*path)
        return false;
    char resolved[PATH_MAX];
    if (!realpath(path, resolved))
        return false;
    size_t n = std::strlen(resolved);
    if (n >= size)
        return false;
    std::memcpy(out, resolved, n + 1);
    return true;
}

} // namespace plat
