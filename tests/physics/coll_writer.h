// Builds the body of a model's "COLL" chunk: elements of a 60-byte header
// (type, flags, transform, name and material indices) and their data.
#pragma once
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qlr_test {

struct CollWriter {
    std::vector<unsigned char> bytes;

    void U8(unsigned v) { bytes.push_back(static_cast<unsigned char>(v)); }
    void U16(unsigned v)
    {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void F32(float f)
    {
        unsigned char b[4];
        std::memcpy(b, &f, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void Floats(std::initializer_list<float> fs)
    {
        for (float f : fs)
            F32(f);
    }
    // The header with an identity placement moved to position.
    CollWriter& Header(unsigned type, unsigned name, unsigned material, unsigned flags = 0,
                       float px = 0, float py = 0, float pz = 0)
    {
        U8(type);
        U8(flags);
        U16(0);
        Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, px, py, pz});
        F32(0);
        U16(name);
        U16(material);
        return *this;
    }
    CollWriter& Box(unsigned name, unsigned material, float x, float y, float z, unsigned flags = 0)
    {
        Header(3, name, material, flags);
        Floats({x, y, z});
        return *this;
    }
    CollWriter& Sphere(unsigned name, unsigned material, float r)
    {
        Header(1, name, material);
        F32(r);
        return *this;
    }
    // A mesh of count triangles over a vertex grid; type 6 takes a table of
    // {name index, last triangle} entries.
    CollWriter& Mesh(unsigned name, unsigned material, unsigned triangles,
                     std::vector<std::pair<unsigned, unsigned>> table = {}, bool withTable = false)
    {
        Header(withTable ? 6 : 5, name, material);
        const unsigned vertices = triangles + 2;
        U16(vertices);
        U16(triangles);
        if (withTable) {
            U16(static_cast<unsigned>(table.size()));
            U16(0);
            for (auto [n, last] : table) {
                U16(n);
                U16(last);
            }
        }
        for (unsigned i = 0; i < vertices; ++i)
            Floats({float(i % 2) * 32.0f, float(i / 2) * 32.0f, 0.0f});
        for (unsigned t = 0; t < triangles; ++t) {
            U16(t);
            U16(t + 1);
            U16(t + 2);
        }
        return *this;
    }
};

} // namespace qlr_test
