#pragma once
// Byte encodings of the native project file: little-endian int32, float32 and float64,
// points as three float32, texts as an int32 length and the bytes, matrices as sixteen
// float64. The writer fills a buffer; the reader walks a buffer and refuses to read past
// its end.
#include <cstddef>
#include <cstdint>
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
    void Need(uint64_t n) const;
};

int32_t ReadInt(ProjectIn* in);
double ReadDouble(ProjectIn* in);
void ReadBytes(void* data, size_t size, ProjectIn* in);
// Reads int32 n, then n bytes and a terminator into buffer, which holds capacity bytes;
// when n is 0 nothing is written. A negative n, or one that does not fit the buffer or
// the bytes left, throws. Returns n.
int32_t ReadText(char* buffer, size_t capacity, ProjectIn* in);
// Three float32 into x, y, z; w becomes 1.
void ReadPoint(Vec4* point, ProjectIn* in);
void ReadMatrix(Matrix4* matrix, ProjectIn* in);
// A count of records each at least minBytes long (at least one byte, even when minBytes is
// 0): throws when negative or when that many cannot fit in the bytes left.
int32_t ReadCount(ProjectIn* in, uint64_t minBytes);
