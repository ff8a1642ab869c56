#include "files/qlr_pak.h"

#include <zlib.h>

#include <cstring>

#include "common/qlr_assert.h"
#include "common/qlr_endian.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_stream.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filestream.h"
#include "files/qlr_iff.h"

namespace qlr {

namespace {

constexpr int INPUT_BLOCK = 16384;
constexpr int SKIP_BLOCK = 8192;
constexpr int FILE_RECORD = 20;

// zlib allocates through the engine's memory manager.
voidpf ZAlloc(voidpf, uInt items, uInt size)
{
    uint64 bytes = static_cast<uint64>(items) * size;
    return bytes > 0xFFFFFFFFu ? Z_NULL : MemoryManager::Alloc(static_cast<uint>(bytes));
}
void ZFree(voidpf, voidpf block)
{
    MemoryManager::Free(block);
}

// Entry names are single path components. A name that climbs out of its
// directory (".." or "."), carries a separator or a drive (so that its path
// would name something else), or holds NUL or control characters is
// refused; so is a name in the root directory that starts with '.', whose
// path the file system would take for a name of the operating system.
bool IsSafeEntryName(const uchar* name, uint length, bool inRoot)
{
    if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.'))
        return false;
    if (inRoot && length > 0 && name[0] == '.')
        return false;
    for (uint i = 0; i < length; ++i) {
        uchar c = name[i];
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

// The name as a log line can show it: control characters become '?'.
void PrintableName(char* out, const uchar* name, uint length)
{
    for (uint i = 0; i < length; ++i)
        out[i] = name[i] < 0x20 || name[i] == 0x7F ? '?' : static_cast<char>(name[i]);
    out[length] = 0;
}

// Enters a child in its directory's name map. A name present already keeps
// the entry read first; false only when the map could not grow.
template <class Map, class Node> bool EnterName(Map& names, Node* node)
{
    CStr key(node->m_Name.cstr());
    if (names.Insert(key, node))
        return true;
    Node* first = nullptr;
    return names.Find(key, first);
}

constexpr int LOGGED_REFUSALS = 16;

} // namespace

class PakDirectory;

// The directory tree: nodes own their names, directories their children.
class PakNode {
public:
    QLR_SMALLBLOCK_OPERATORS
    PakNode(const char* name, uint length, PakDirectory* parent) : m_pParent(parent) { m_Name.Append(name, length); }
    virtual ~PakNode() = default;
    virtual bool IsFile() const { return false; }
    virtual bool IsDirectory() const { return false; }

    BaseString<CStrTraits> m_Name;
    PakDirectory* m_pParent;
};

class PakFileEntry : public PakNode {
public:
    using PakNode::PakNode;
    bool IsFile() const override { return true; }

    uint m_iOffset = 0;
    uint m_iStoredSize = 0;
    uint m_iSize = 0;
    uint m_iReserved = 0;
    ushort m_iReserved2 = 0;
    uchar m_iMethod = 0;
    uchar m_iPacked = 0;
    int m_iIndex = 0;
};

class PakDirectory : public PakNode {
public:
    using PakNode::PakNode;
    ~PakDirectory() override;
    bool IsDirectory() const override { return true; }

    // Children in file order; entries of unknown kinds take no place.
    Array<PakNode*> m_Children;
    HashMap<CStr, PakNode*, HashTraitsI> m_Names;
};

// The body of the "FILE" hunk, read with every length checked against the
// bytes that remain.
struct PakArchive::Reader {
    const uchar* data;
    uint size;
    uint at = 0;
    const char* archiveName = nullptr; // for the log
    int refused = 0;                   // entries refused for their names

    uint Left() const { return size - at; }
    const uchar* Take(uint n)
    {
        if (n > Left())
            return nullptr;
        const uchar* p = data + at;
        at += n;
        return p;
    }
};

PakDirectory::~PakDirectory()
{
    for (PakNode* child : m_Children)
        delete child;
}

// Entry readers -----------------------------------------------------------------

class PakEntryFile : public VFile {
public:
    PakEntryFile(FileHandleTable* fs, int handle, PakArchive* archive, int index, const PakFileEntry& entry)
        : VFile(fs, handle), m_pArchive(archive), m_iIndex(index), m_iOffset(entry.m_iOffset),
          m_iSize(static_cast<int>(entry.m_iSize))
    {
    }

    int Write(const void*, int) override { return 0; }
    int GetLength() override { return m_iSize; }
    void Close() override { delete this; }
    bool GetDescription(SFileDescription& description) override
    {
        m_pArchive->GetFileDescription(m_iIndex, description);
        description.attributes = 0;
        return true;
    }

protected:
    PakArchive* m_pArchive;
    int m_iIndex;
    uint m_iOffset;
    int m_iSize;
};

class PakStoredFile : public PakEntryFile {
public:
    QLR_SMALLBLOCK_OPERATORS
    using PakEntryFile::PakEntryFile;

    int Read(void* buffer, int count) override
    {
        int n = Read(buffer, m_iPosition, count);
        m_iPosition += n;
        return n;
    }
    int Read(void* buffer, int offset, int count) override
    {
        if (offset < 0 || count <= 0 || offset >= m_iSize)
            return 0;
        if (count > m_iSize - offset)
            count = m_iSize - offset;
        int n = m_pArchive->ReadAt(buffer, static_cast<uint64>(m_iOffset) + static_cast<uint>(offset), count);
        return n > 0 ? n : 0;
    }
    int GetPos() override { return m_iPosition; }
    bool Seek(int position, SeekMode mode) override
    {
        int64 target = mode == SEEK_FROM_CURRENT ? static_cast<int64>(m_iPosition) + position : position;
        m_iPosition = static_cast<int>(target < 0 ? 0 : (target > m_iSize ? m_iSize : target));
        return true;
    }
    bool IsEOF() override { return m_iPosition == m_iSize; }

private:
    int m_iPosition = 0;
};

class PakInflateFile : public PakEntryFile {
public:
    PakInflateFile(FileHandleTable* fs, int handle, PakArchive* archive, int index, const PakFileEntry& entry)
        : PakEntryFile(fs, handle, archive, index, entry), m_iStoredSize(entry.m_iStoredSize)
    {
        Start();
    }
    ~PakInflateFile() override
    {
        if (m_bStarted)
            inflateEnd(&m_Stream);
    }

    bool IsReady() const { return m_bStarted; }

    int Read(void* buffer, int count) override
    {
        if (count <= 0 || !m_bStarted)
            return 0;
        int room = m_iSize - m_iProduced;
        if (count < room)
            room = count;
        if (room <= 0)
            return 0;
        m_Stream.next_out = static_cast<Bytef*>(buffer);
        m_Stream.avail_out = static_cast<uInt>(room);
        while (m_Stream.avail_out > 0) {
            if (m_Stream.avail_in == 0 && m_iConsumed < m_iStoredSize) {
                uint left = m_iStoredSize - m_iConsumed;
                int n = left < INPUT_BLOCK ? static_cast<int>(left) : INPUT_BLOCK;
                if (m_pArchive->ReadAt(m_Input, static_cast<uint64>(m_iOffset) + m_iConsumed, n) != n)
                    return 0;
                m_iConsumed += static_cast<uint>(n);
                m_Stream.next_in = m_Input;
                m_Stream.avail_in = static_cast<uInt>(n);
            }
            int result = inflate(&m_Stream, Z_SYNC_FLUSH);
            if (result == Z_STREAM_END)
                break;
            if (result != Z_OK) {
                // No progress is possible (a truncated or corrupt body).
                Account(room);
                return 0;
            }
        }
        return Account(room);
    }
    int Read(void*, int, int) override { return 0; }
    int GetPos() override { return m_iProduced; }
    bool IsEOF() override { return m_iProduced == m_iSize; }

    bool Seek(int position, SeekMode mode) override
    {
        int64 target = mode == SEEK_FROM_CURRENT ? static_cast<int64>(m_iProduced) + position : position;
        if (target < 0)
            target = 0;
        if (target > m_iSize)
            target = m_iSize;
        if (target == m_iProduced)
            return true;
        // Going back means starting over and skipping forward again.
        if (target < m_iProduced) {
            inflateEnd(&m_Stream);
            m_bStarted = false;
            Start();
        }
        uchar discard[SKIP_BLOCK];
        while (m_iProduced < target) {
            int64 step = target - m_iProduced;
            if (Read(discard, static_cast<int>(step < SKIP_BLOCK ? step : SKIP_BLOCK)) <= 0)
                break;
        }
        return true;
    }

private:
    void Start()
    {
        std::memset(&m_Stream, 0, sizeof m_Stream);
        m_Stream.zalloc = ZAlloc;
        m_Stream.zfree = ZFree;
        m_bStarted = inflateInit(&m_Stream) == Z_OK;
        m_iProduced = 0;
        m_iConsumed = 0;
    }
    int Account(int room)
    {
        int produced = room - static_cast<int>(m_Stream.avail_out);
        m_iProduced += produced;
        return produced;
    }

    uint m_iStoredSize;
    uint m_iConsumed = 0;
    int m_iProduced = 0;
    bool m_bStarted = false;
    z_stream m_Stream;
    Bytef m_Input[INPUT_BLOCK];
};

// The archive -----------------------------------------------------------------------

PakArchive* PakArchive::Open(VFile* file)
{
    if (!file)
        return nullptr;
    CFileInputStream stream(file, true);
    IFFInput iff;
    HunkID form;
    if (!iff.Open(&stream, form) || form != HunkID("PAC1"))
        return nullptr;
    uchar head[HEAD_SIZE] = {};
    HunkID id;
    for (int length; (length = iff.BeginHunk(id)) != -1;) {
        if (id == HunkID("HEAD")) {
            if (length < HEAD_SIZE || iff.Read(head, HEAD_SIZE) != HEAD_SIZE)
                return nullptr;
            iff.EndHunk(true);
            continue;
        }
        if (!(id == HunkID("FILE"))) {
            iff.EndHunk(true);
            continue;
        }
        void* body = nullptr;
        int size = 0;
        if (iff.LoadHunk(&body, &size) != length || length <= 0) {
            IFFInput::UnloadHunk(body);
            return nullptr;
        }
        auto* archive = new PakArchive;
        if (!archive) {
            IFFInput::UnloadHunk(body);
            return nullptr;
        }
        archive->m_iHeaderValue = LoadLE32(head + 24);
        archive->m_Date.year = LoadLE16(head + 28);
        archive->m_Date.month = head[30];
        archive->m_Date.day = head[31];
        archive->m_Date.hour = head[32];
        archive->m_Date.minute = head[33];
        archive->m_Date.second = head[34];
        Reader reader{static_cast<const uchar*>(body), static_cast<uint>(size)};
        reader.archiveName = file->GetName();
        bool ok = archive->ReadDirectory(reader, 1, nullptr, 0, 0, true);
        IFFInput::UnloadHunk(body);
        if (!ok) {
            delete archive;
            return nullptr;
        }
        if (reader.refused > LOGGED_REFUSALS)
            LogSeamF(4, "Pak archive %s: %d entries refused in all", reader.archiveName ? reader.archiveName : "",
                     reader.refused);
        archive->m_pFile = file;
        return archive;
    }
    return nullptr;
}

bool PakArchive::ReadDirectory(Reader& reader, int count, PakDirectory* parent, int depth, int pathLength, bool keep)
{
    for (int i = 0; i < count; ++i) {
        const uchar* head = reader.Take(2);
        if (!head)
            return false;
        uchar kind = head[0];
        uint length = head[1];
        const uchar* bytes = reader.Take(length);
        if (!bytes)
            return false;
        const char* name = reinterpret_cast<const char*>(bytes);
        // The root's name is no part of paths; below it, each level adds its
        // name and a '/'.
        int path = parent ? pathLength + (parent == m_pRoot ? 0 : 1) + static_cast<int>(length) : 0;
        // An entry whose name is refused is read past, with everything below
        // it; the other entries stay.
        bool take = keep;
        if (keep && parent && (kind == 0 || kind == 1) && !IsSafeEntryName(bytes, length, parent == m_pRoot)) {
            take = false;
            if (reader.refused++ < LOGGED_REFUSALS) {
                char printable[256];
                PrintableName(printable, bytes, length);
                LogSeamF(4, "Pak archive %s: entry '%s' refused, its name is not a plain name",
                         reader.archiveName ? reader.archiveName : "", printable);
            }
        }
        if (kind == 1) {
            const uchar* record = reader.Take(FILE_RECORD);
            if (!record || !parent || path > MAX_PATH)
                return false;
            if (!take)
                continue;
            auto* entry = new PakFileEntry(name, length, parent);
            if (!entry)
                return false;
            entry->m_iOffset = LoadLE32(record);
            entry->m_iStoredSize = LoadLE32(record + 4);
            entry->m_iSize = LoadLE32(record + 8);
            entry->m_iReserved = LoadLE32(record + 12);
            entry->m_iReserved2 = LoadLE16(record + 16);
            entry->m_iMethod = record[18];
            entry->m_iPacked = record[19];
            entry->m_iIndex = static_cast<int>(m_Files.Count());
            // Sizes are 32-bit signed in the readers.
            if (entry->m_Name.Length() != length || entry->m_iSize > 0x7FFFFFFFu ||
                parent->m_Children.Insert(entry) < 0) {
                delete entry;
                return false;
            }
            if (!EnterName(parent->m_Names, static_cast<PakNode*>(entry)) || m_Files.Insert(entry) < 0)
                return false;
        } else if (kind == 0) {
            const uchar* field = reader.Take(4);
            if (!field)
                return false;
            uint children = LoadLE32(field);
            // Every child needs at least two bytes; the tree may not pass
            // what the file system's names can carry.
            if (children > reader.Left() / 2 || depth >= MAX_DEPTH || path > MAX_PATH)
                return false;
            if (!take) {
                if (!parent)
                    return false; // the root is never refused
                if (!ReadDirectory(reader, static_cast<int>(children), parent, depth + 1, path, false))
                    return false;
                continue;
            }
            auto* directory = new PakDirectory(name, length, parent);
            if (!directory)
                return false;
            if (directory->m_Name.Length() != length) {
                delete directory;
                return false;
            }
            if (parent) {
                if (parent->m_Children.Insert(directory) < 0) {
                    delete directory;
                    return false;
                }
                if (!EnterName(parent->m_Names, static_cast<PakNode*>(directory)))
                    return false;
            } else if (!m_pRoot) {
                m_pRoot = directory;
            } else {
                delete directory;
                return false;
            }
            if (!directory->m_Children.SetCapacity(children))
                return false;
            if (!ReadDirectory(reader, static_cast<int>(children), directory, depth + 1, path, true))
                return false;
        } else if (!parent) {
            return false; // the root must be a directory
        }
    }
    return true;
}

PakArchive::~PakArchive()
{
    delete m_pRoot;
}

const PakFileEntry* PakArchive::GetEntry(int index) const
{
    QLR_DEBUG_ASSERT(index >= 0 && index < static_cast<int>(m_Files.Count()));
    const PakFileEntry* entry = m_Files[static_cast<uint>(index)];
    QLR_DEBUG_ASSERT(entry->m_iIndex == index);
    return entry;
}

void PakArchive::Close()
{
    if (m_pFile)
        m_pFile->Close();
    m_pFile = nullptr;
    delete this;
}

int PakArchive::Find(const char* path)
{
    if (!path || !*path || !m_pRoot)
        return -1;
    PakDirectory* directory = m_pRoot;
    const char* p = path;
    for (;;) {
        const char* slash = std::strchr(p, '/');
        if (!slash) {
            PakNode* node = nullptr;
            if (!*p || !directory->m_Names.Find(CStr(p), node) || !node->IsFile())
                return -1;
            const auto* entry = static_cast<PakFileEntry*>(node);
            QLR_DEBUG_ASSERT(GetEntry(entry->m_iIndex) == entry);
            return entry->m_iIndex;
        }
        size_t n = static_cast<size_t>(slash - p);
        char component[MAX_PATH + 1];
        if (n == 0 || n > MAX_PATH)
            return -1;
        std::memcpy(component, p, n);
        component[n] = 0;
        PakNode* node = nullptr;
        if (!directory->m_Names.Find(CStr(component), node) || !node->IsDirectory())
            return -1;
        directory = static_cast<PakDirectory*>(node);
        p = slash + 1;
    }
}

void PakArchive::GetPath(const PakFileEntry* entry, char* path) const
{
    // Gather the names from the entry up to (not including) the root; the
    // reader kept every path within MAX_PATH.
    const PakNode* chain[MAX_DEPTH + 2];
    int levels = 0;
    for (const PakNode* node = entry; node && node != m_pRoot && levels < MAX_DEPTH + 2; node = node->m_pParent)
        chain[levels++] = node;
    int at = 0;
    for (int i = levels - 1; i >= 0; --i) {
        const BaseString<CStrTraits>& name = chain[i]->m_Name;
        if (at + static_cast<int>(name.Length()) + (i < levels - 1 ? 1 : 0) > MAX_PATH)
            break;
        if (i < levels - 1)
            path[at++] = '/';
        std::memcpy(path + at, name.cstr(), name.Length());
        at += static_cast<int>(name.Length());
    }
    path[at] = 0;
}

bool PakArchive::GetFileDescription(int index, SFileDescription& description)
{
    if (index < 0 || index >= GetNumFiles())
        return false;
    const PakFileEntry* entry = GetEntry(index);
    GetPath(entry, description.name);
    description.attributes = FILEATTR_ARCHIVE | FILEATTR_READONLY;
    description.creationTime = m_Date;
    description.lastWriteTime = m_Date;
    description.size = entry->m_iSize;
    description.storedSize = entry->m_iStoredSize;
    return true;
}

int PakArchive::ReadAt(void* buffer, uint64 offset, int count)
{
    if (offset > 0x7FFFFFFFu)
        return 0;
    ScopedLock lock(&m_Lock);
    return m_pFile->Read(buffer, static_cast<int>(offset), count);
}

VFile* PakArchive::OpenEntry(FileHandleTable* fs, FileSystemDef* mount, int index, uint)
{
    if (index < 0 || index >= GetNumFiles())
        return nullptr;
    const PakFileEntry* entry = GetEntry(index);
    if (entry->m_iPacked && entry->m_iMethod != 1)
        return nullptr;
    char path[MAX_PATH + 1];
    GetPath(entry, path);
    int handle = fs ? fs->AllocHandle(mount, path, false, index) : -1;
    VFile* file = nullptr;
    if (!entry->m_iPacked) {
        file = new PakStoredFile(fs, handle, this, index, *entry);
    } else if (auto* inflate = new PakInflateFile(fs, handle, this, index, *entry)) {
        if (inflate->IsReady())
            return inflate;
        inflate->Close(); // frees the handle
        return nullptr;
    }
    if (!file && fs)
        fs->FreeHandle(handle);
    return file;
}

} // namespace qlr
