// Mounts an arbitrary byte block as a pak archive and reads every entry the
// tree names: whole, a byte at a time, and after seeks both ways.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/qlr_filesystem.h"
#include "files/qlr_pak.h"

using namespace qlr;

namespace {

void ReadEntry(PakArchive* archive, int index)
{
    SFileDescription description;
    archive->GetFileDescription(index, description);
    // The path the archive reports finds an entry with that name.
    char lower[256];
    FileSystem::ConvertToInternalName(lower, description.name);
    archive->Find(lower);

    VFile* file = archive->OpenEntry(nullptr, nullptr, index, FILEMODE_READ);
    if (!file)
        return;
    // Lengths come from the tree: read no more than a bounded part.
    int length = file->GetLength();
    int budget = length < 65536 ? length : 65536;
    static uint8_t buffer[65536];
    int whole = file->Read(buffer, budget);
    file->Seek(0, SEEK_FROM_START);
    uint8_t byte;
    for (int i = 0; i < whole && i < 512; ++i)
        if (file->Read(&byte, 1) != 1 || byte != buffer[i])
            __builtin_trap(); // a byte at a time must give the same bytes
    file->Seek(budget / 2, SEEK_FROM_START);
    file->Read(buffer, 64);
    file->Seek(budget / 3, SEEK_FROM_START);
    file->Read(buffer, 64);
    file->Seek(-32, SEEK_FROM_CURRENT);
    file->Read(buffer, 0, 64);
    file->IsEOF();
    file->GetDescription(description);
    file->Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* file = new VFileInMemory(data, static_cast<int>(size));
    PakArchive* archive = PakArchive::Open(file);
    if (!archive) {
        delete file;
        return 0;
    }
    int files = archive->GetNumFiles();
    for (int i = 0; i < files && i < 64; ++i)
        ReadEntry(archive, i);
    archive->Find("a/b/c");
    archive->Find("");
    archive->Close();
    return 0;
}
