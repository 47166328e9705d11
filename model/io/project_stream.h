#pragma once
// Byte encodings of the native project file: little-endian int32, float32 and float64,
// points as three float32, texts as an int32 length and the bytes, matrices as sixteen
// float64. The writer fills a buffer; the reader walks a buffer and refuses to read past
// its end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "geometry/vector.h"

// Collects the bytes; with a file descriptor it passes them on to the file in blocks, so
// that a large project never sits whole in memory.
struct ProjectOut {
    std::vector<uint8_t> bytes;
    int fd = -1;
    bool failed = false;  // a write to fd failed; later bytes are dropped

    // Writes what is collected to fd (nothing without one).
    void Flush();
};

void WriteInt(int32_t value, ProjectOut* out);
void WriteDouble(double value, ProjectOut* out);
void WriteBytes(const void* data, size_t size, ProjectOut* out);
// int32 strlen, then the bytes (none for an empty text).
void WriteText(const char* text, ProjectOut* out);
// x, y, z each converted to float32.
void WritePoint(const Vec4& point, ProjectOut* out);
void WriteMatrix(const Matrix4& matrix, ProjectOut* out);

// Thrown inside the reader only (never across its entry points) when the bytes run out
// or a value cannot be right.
struct ProjectReadError {};

struct ProjectIn {
    const uint8_t* data;
    size_t size;
    size_t pos;

    size_t Left() const { return size - pos; }
    // Throws unless n more bytes are there.
    void Need(uint64_t n) const
    {
        if (n > Left()) Short();
    }
    [[noreturn]] static void Short();
};

// The numbers are read inline: a project holds millions of them.
namespace project_stream {
template <typename T>
inline T Little(ProjectIn* in)
{
    in->Need(sizeof(T));
    T value;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The file's own byte order: one copy instead of a shift per byte.
    std::memcpy(&value, in->data + in->pos, sizeof(T));
#else
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); i++) bits |= static_cast<uint64_t>(in->data[in->pos + i]) << (8 * i);
    typedef typename std::conditional<sizeof(T) == 4, uint32_t, uint64_t>::type Bits;
    const Bits narrow = static_cast<Bits>(bits);
    std::memcpy(&value, &narrow, sizeof(T));
#endif
    in->pos += sizeof(T);
    return value;
}
}  // namespace project_stream

inline int32_t ReadInt(ProjectIn* in) { return project_stream::Little<int32_t>(in); }
inline double ReadDouble(ProjectIn* in) { return project_stream::Little<double>(in); }
void ReadBytes(void* data, size_t size, ProjectIn* in);
// Reads int32 n, then n bytes and a terminator into buffer, which holds capacity bytes;
// when n is 0 nothing is written. A negative n, or one that does not fit the buffer or
// the bytes left, throws. Returns n.
int32_t ReadText(char* buffer, size_t capacity, ProjectIn* in);
// Three float32 into x, y, z; w becomes 1.
inline void ReadPoint(Vec4* point, ProjectIn* in)
{
    in->Need(12);
    double x = project_stream::Little<float>(in), y = project_stream::Little<float>(in),
           z = project_stream::Little<float>(in);
    if (point) *point = Vec4Make(x, y, z, 1.0);
}
void ReadMatrix(Matrix4* matrix, ProjectIn* in);
// A count of records each at least minBytes long (at least one byte, even when minBytes is
// 0): throws when negative or when that many cannot fit in the bytes left.
inline int32_t ReadCount(ProjectIn* in, uint64_t minBytes)
{
    int32_t n = ReadInt(in);
    // A record of no bytes still takes memory once read: it counts as one byte. Dividing
    // keeps a large record size from wrapping the product round.
    if (n < 0 || static_cast<uint64_t>(n) > in->Left() / (minBytes ? minBytes : 1)) ProjectIn::Short();
    return n;
}
