#include "model/io/collab_frames.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string Frame(uint8_t type, const char* text, size_t length)
{
    const uint32_t n = static_cast<uint32_t>(length) + 1;
    std::string frame;
    frame.reserve(length + 6);
    frame.push_back(static_cast<char>(type));
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    frame.append(text, length);
    frame.push_back('\0');
    return frame;
}

}  // namespace

std::string CollabAnnouncementFrame(const char* name)
{
    if (!name) name = "";
    return Frame(COLLAB_ANNOUNCEMENT, name, std::strlen(name));
}

std::string CollabCommandText(const char* utf8Text)
{
    if (!utf8Text) utf8Text = "";
    size_t first = 0;
    size_t last = std::strlen(utf8Text);
    while (first < last && IsBlank(utf8Text[first])) ++first;
    while (last > first && IsBlank(utf8Text[last - 1])) --last;
    return std::string(utf8Text + first, last - first);
}

std::string CollabCommandFrame(const char* utf8Text)
{
    const std::string text = CollabCommandText(utf8Text);
    return Frame(COLLAB_COMMAND, text.data(), text.size());
}

void CollabDecoderReset(CollabDecoder* decoder) { *decoder = CollabDecoder(); }

int32_t CollabDecoderFeed(CollabDecoder* decoder, const void* bytes, size_t size, std::vector<std::string>* texts)
{
    CollabDecoder& d = *decoder;
    if (d.error != COLLAB_DECODE_OK) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    const uint8_t* end = p + size;
    while (p < end) {
        if (!d.inFrame) {
            if (*p++ == COLLAB_COMMAND) {
                d.inFrame = true;
                d.headerCount = 0;
                d.payload.clear();
            } else {
                ++d.ignored;
            }
            continue;
        }
        if (d.headerCount < 4) {
            d.header[d.headerCount++] = *p++;
            if (d.headerCount < 4) continue;
            d.length = static_cast<uint32_t>(d.header[0]) | static_cast<uint32_t>(d.header[1]) << 8 |
                       static_cast<uint32_t>(d.header[2]) << 16 | static_cast<uint32_t>(d.header[3]) << 24;
            if (d.length > COLLAB_PAYLOAD_LIMIT) {
                d.error = COLLAB_DECODE_TOO_LONG;
                return 0;
            }
            // The payload grows with what arrives: a length alone reserves nothing.
        } else {
            const size_t wanted = d.length - d.payload.size();
            const size_t take = static_cast<size_t>(end - p) < wanted ? static_cast<size_t>(end - p) : wanted;
            d.payload.append(reinterpret_cast<const char*>(p), take);
            p += take;
        }
        if (d.payload.size() < d.length) continue;
        if (d.length == 0 || d.payload.back() != '\0') {
            d.error = COLLAB_DECODE_UNTERMINATED;
            return 0;
        }
        texts->emplace_back(d.payload.c_str());
        d.payload.clear();
        d.inFrame = false;
    }
    return 1;
}

int32_t CollabParseHost(const char* setting, std::string* host, uint16_t* port)
{
    std::string text = setting ? setting : "";
    *port = COLLAB_DEFAULT_PORT;
    const size_t colon = text.rfind(':');
    // A second colon means an IPv6 literal, which the IPv4 client cannot reach anyway.
    if (colon != std::string::npos && text.find(':') == colon) {
        const std::string digits = text.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return 0;
        uint32_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return 0;
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
        if (value < 1 || value > 65535) return 0;
        *port = static_cast<uint16_t>(value);
        text.resize(colon);
    }
    if (text.empty()) return 0;
    *host = text;
    return 1;
}
