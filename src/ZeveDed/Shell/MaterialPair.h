// A material of the static data named by file: the material itself and,
// for a decal whose flags name 0x80, its second variant (flags | 0x400).
// The pair holds one reference to each material it found and loaded until
// it unloads or goes.
#pragma once

#include <string>

namespace qlr {
class Material;
}

class MaterialPair {
public:
    static constexpr unsigned SecondVariantFlag = 0x80;
    static constexpr unsigned SecondVariantExtra = 0x400;

    explicit MaterialPair(std::string name) : m_name(std::move(name)) {}
    ~MaterialPair();
    MaterialPair(const MaterialPair&) = delete;
    MaterialPair& operator=(const MaterialPair&) = delete;

    // Only while no material is held and a name is set: with flags 0 the
    // material of that name, otherwise its variant for the flags (and, for
    // flags naming 0x80, the second variant); each found one is loaded. A
    // material that is not there is logged; the pair stays empty.
    void Load(unsigned flags);
    // Unloads and lets go of both materials.
    void Unload();

    const std::string& GetName() const { return m_name; }
    qlr::Material* GetMaterial() const { return m_material; }
    qlr::Material* GetAltMaterial() const { return m_altMaterial; }

private:
    std::string m_name;
    qlr::Material* m_material = nullptr;
    qlr::Material* m_altMaterial = nullptr;
};
