/*
 * Assembles the bytes of a 3DS file from the inside out, each function returning a string that the
 * next one wraps. Word, Dword and Float encode numbers, Chunk puts the header before finished
 * data, and Object and Material build the parts that File joins under the editor chunk. Nothing is
 * validated, so tests can pass bad numbers or patch the result.
 */
#pragma once
// Builds 3DS files for the tests and the fuzz seeds: a chunk is its id, its length and its
// data, sub-chunks included.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/vector.h"

namespace mesh3ds {

// Low byte first; bits above the sixteenth are dropped, so a count of 65536 would be written as 0.
inline std::string Word(uint32_t v) { return std::string{static_cast<char>(v & 255), static_cast<char>(v >> 8 & 255)}; }
inline std::string Dword(uint32_t v) { return Word(v & 0xFFFF) + Word(v >> 16); }
inline std::string Float(float f)
{
    // Copies the bit pattern, so NaN and infinity reach the file unchanged.
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return Dword(bits);
}
// The length counts its own six-byte header: three bytes of data give 9.
inline std::string Chunk(uint16_t id, const std::string& data) { return Word(id) + Dword(6 + data.size()) + data; }
inline std::string Name(const std::string& name) { return name + std::string(1, '\0'); }

struct MeshData {
    std::vector<Vec4> vertices;
    std::vector<int32_t> faces;  // three indexes a face
};

inline std::string Object(const std::string& name, const MeshData& mesh, const std::string& material = "")
{
    std::string vertices = Word(mesh.vertices.size());
    for (const Vec4& v : mesh.vertices) vertices += Float(v.x) + Float(v.y) + Float(v.z);
    std::string faces = Word(mesh.faces.size() / 3);
    for (size_t i = 0; i < mesh.faces.size(); i += 3)
        faces += Word(mesh.faces[i]) + Word(mesh.faces[i + 1]) + Word(mesh.faces[i + 2]) + Word(7);
    // The material is a sub-chunk after the face records, listing one face, number 0.
    if (!material.empty()) faces += Chunk(0x4130, Name(material) + Word(1) + Word(0));
    return Chunk(0x4000, Name(name) + Chunk(0x4100, Chunk(0x4110, vertices) + Chunk(0x4120, faces)));
}

inline std::string Material(const std::string& name, uint8_t r, uint8_t g, uint8_t b)
{
    const std::string rgb{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    // An ambient colour first: the 24-bit colour goes to the chunk it follows.
    return Chunk(0xAFFF, Chunk(0xA000, Name(name)) + Chunk(0xA010, Chunk(0x0011, std::string(3, '\x7f'))) +
                             Chunk(0xA020, Chunk(0x0011, rgb)));
}

inline std::string File(const std::string& editor, const std::string& after = "")
{
    return Chunk(0x4D4D, Chunk(0x0002, Dword(3)) + Chunk(0x3D3D, Chunk(0x3D3E, Dword(3)) + editor) + after);
}

inline MeshData Cube()
{
    MeshData m;
    // The bits of i are the coordinates: 5 is 101 in binary, giving (1, 0, 1).
    for (int32_t i = 0; i < 8; ++i) m.vertices.push_back(Vec4Make(i & 1, i >> 1 & 1, i >> 2 & 1));
    // Two triangles a side, wound so that their normals point outwards.
    m.faces = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 1, 3, 7, 1, 7, 5, 3, 2, 6, 3, 6, 7, 2, 0, 4, 2, 4, 6};
    return m;
}

}  // namespace mesh3ds
