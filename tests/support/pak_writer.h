// Test-side writer of pak archives on the chunk writer: a "PAC1" form with
// "HEAD", "DATA" (the bodies, stored or zlib-packed) and "FILE" (the tree).
// Also lays out hand-made trees for the reader's failure cases.
#pragma once
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "files/qlr_iff.h"
#include "common/qlr_stream.h"

namespace pakw {

using Bytes = std::vector<unsigned char>;

inline void Put32(Bytes& out, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A tree entry as stored: kind, name, then the record or the child count.
inline void PutName(Bytes& out, int kind, const std::string& name)
{
    out.push_back(static_cast<unsigned char>(kind));
    out.push_back(static_cast<unsigned char>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}
inline void PutDirectory(Bytes& out, const std::string& name, unsigned children)
{
    PutName(out, 0, name);
    Put32(out, children);
}
inline void PutFile(Bytes& out, const std::string& name, unsigned offset, unsigned stored, unsigned size,
                    bool packed, int method = 1)
{
    PutName(out, 1, name);
    Put32(out, offset);
    Put32(out, stored);
    Put32(out, size);
    Put32(out, 0);
    out.push_back(0);
    out.push_back(0);
    out.push_back(static_cast<unsigned char>(method));
    out.push_back(packed ? 1 : 0);
}

// A 35-byte (or other) header with a date: 2024-05-06 07:08:09.
inline Bytes Head(int size = 35)
{
    Bytes head(static_cast<size_t>(size), 0);
    if (size >= 35) {
        head[24] = 0x78;
        head[25] = 0x56;
        head[26] = 0x34;
        head[27] = 0x12;
        head[28] = 2024 & 0xFF;
        head[29] = 2024 >> 8;
        head[30] = 5;
        head[31] = 6;
        head[32] = 7;
        head[33] = 8;
        head[34] = 9;
    }
    return head;
}

// "FORM" "PAC1" with the given hunks in order (id, body).
inline Bytes Form(const std::vector<std::pair<std::string, Bytes>>& hunks, const char* type = "PAC1")
{
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::IFFOutput out(&stream, type);
        for (const auto& [id, body] : hunks) {
            out.BeginHunk(id.c_str());
            if (!body.empty())
                out.Write(body.data(), static_cast<int>(body.size()));
            out.EndHunk();
        }
        out.Close();
    }
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

class PakWriter {
public:
    void Add(const std::string& path, const Bytes& data, bool packed)
    {
        Dir* dir = &m_Root;
        size_t start = 0;
        for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
            std::string name = path.substr(start, slash - start);
            Dir* next = nullptr;
            for (auto& child : dir->dirs)
                if (child->name == name)
                    next = child.get();
            if (!next) {
                dir->dirs.push_back(std::make_unique<Dir>());
                next = dir->dirs.back().get();
                next->name = name;
                dir->order.push_back({true, dir->dirs.size() - 1});
            }
            dir = next;
        }
        dir->files.push_back(File{path.substr(start), data, packed, {}, 0});
        dir->order.push_back({false, dir->files.size() - 1});
    }

    Bytes Finish()
    {
        qlr::MemoryBuffer buffer;
        {
            qlr::CMemoryOutputStream stream(&buffer);
            qlr::IFFOutput out(&stream, "PAC1");
            Bytes head = Head();
            out.BeginHunk("HEAD");
            out.Write(head.data(), static_cast<int>(head.size()));
            out.EndHunk();
            out.BeginHunk("DATA");
            WriteBodies(out, m_Root);
            out.EndHunk();
            Bytes tree;
            WriteTree(tree, m_Root);
            out.BeginHunk("FILE");
            out.Write(tree.data(), static_cast<int>(tree.size()));
            out.EndHunk();
            out.Close();
        }
        return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }

private:
    struct File {
        std::string name;
        Bytes data;
        bool packed;
        Bytes stored;
        unsigned offset = 0;
    };
    struct Dir {
        std::string name;
        std::vector<std::unique_ptr<Dir>> dirs;
        std::vector<File> files;
        std::vector<std::pair<bool, size_t>> order; // (is directory, index)
    };

    void WriteBodies(qlr::IFFOutput& out, Dir& dir)
    {
        for (File& file : dir.files) {
            if (file.packed) {
                uLongf size = compressBound(static_cast<uLong>(file.data.size()));
                file.stored.resize(size);
                compress2(file.stored.data(), &size, file.data.data(), static_cast<uLong>(file.data.size()), 6);
                file.stored.resize(size);
            } else {
                file.stored = file.data;
            }
            file.offset = static_cast<unsigned>(out.GetCurrentPosition());
            if (!file.stored.empty())
                out.Write(file.stored.data(), static_cast<int>(file.stored.size()));
        }
        for (auto& child : dir.dirs)
            WriteBodies(out, *child);
    }

    void WriteTree(Bytes& tree, const Dir& dir)
    {
        PutDirectory(tree, dir.name, static_cast<unsigned>(dir.order.size()));
        for (const auto& [isDir, index] : dir.order) {
            if (isDir) {
                WriteTree(tree, *dir.dirs[index]);
            } else {
                const File& f = dir.files[index];
                PutFile(tree, f.name, f.offset, static_cast<unsigned>(f.stored.size()),
                        static_cast<unsigned>(f.data.size()), f.packed);
            }
        }
    }

    Dir m_Root;
};

// Deterministic bytes that compress somewhat.
inline Bytes Pattern(size_t size, unsigned seed)
{
    Bytes out(size);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<unsigned char>((i % 7 == 0) ? (x >> 16) : ('a' + (i / 13) % 26));
    }
    return out;
}

inline void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace pakw
