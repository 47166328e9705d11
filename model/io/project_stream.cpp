#include "model/io/project_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t BLOCK_SIZE = 1 << 16;

void PutLittle(uint64_t bits, int bytes, ProjectOut* out)
{
    for (int i = 0; i < bytes; i++) out->bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    if (out->fd >= 0 && out->bytes.size() >= BLOCK_SIZE) out->Flush();
}

}  // namespace

void ProjectOut::Flush()
{
    if (fd < 0) return;
    size_t done = 0;
    while (!failed && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed = true;
        else done += static_cast<size_t>(n);
    }
    bytes.clear();
}

void WriteInt(int32_t value, ProjectOut* out) { PutLittle(static_cast<uint32_t>(value), 4, out); }

void WriteDouble(double value, ProjectOut* out)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutLittle(bits, 8, out);
}

static void WriteFloat(float value, ProjectOut* out)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutLittle(bits, 4, out);
}

void WriteBytes(const void* data, size_t size, ProjectOut* out)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out->bytes.insert(out->bytes.end(), p, p + size);
    if (out->fd >= 0 && out->bytes.size() >= BLOCK_SIZE) out->Flush();
}

void WriteText(const char* text, ProjectOut* out)
{
    size_t n = text ? std::strlen(text) : 0;
    WriteInt(static_cast<int32_t>(n), out);
    if (n) WriteBytes(text, n, out);
}

void WritePoint(const Vec4& point, ProjectOut* out)
{
    WriteFloat(static_cast<float>(point.x), out);
    WriteFloat(static_cast<float>(point.y), out);
    WriteFloat(static_cast<float>(point.z), out);
}

void WriteMatrix(const Matrix4& matrix, ProjectOut* out)
{
    const double* m = reinterpret_cast<const double*>(&matrix);
    for (int i = 0; i < 16; i++) WriteDouble(m[i], out);
}

void ProjectIn::Short() { throw ProjectReadError{}; }

void ReadBytes(void* data, size_t size, ProjectIn* in)
{
    in->Need(size);
    if (size) std::memcpy(data, in->data + in->pos, size);
    in->pos += size;
}

int32_t ReadText(char* buffer, size_t capacity, ProjectIn* in)
{
    int32_t n = ReadInt(in);
    if (n < 0 || static_cast<uint64_t>(n) >= capacity) throw ProjectReadError{};
    if (n == 0) return 0;
    in->Need(static_cast<uint64_t>(n));
    if (buffer) {
        std::memcpy(buffer, in->data + in->pos, static_cast<size_t>(n));
        buffer[n] = '\0';
    }
    in->pos += static_cast<size_t>(n);
    return n;
}

void ReadMatrix(Matrix4* matrix, ProjectIn* in)
{
    double m[16];
    for (double& v : m) v = ReadDouble(in);
    if (matrix) std::memcpy(matrix, m, sizeof m);
}
