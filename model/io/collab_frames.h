#pragma once
// The collaboration server's wire format, apart from any socket: the frames the client
// writes (its announcement and its remote commands) and an incremental reader of the
// frames the server sends, fed with whatever pieces the connection delivers.
//
// Every length is 32 bits, unsigned, little endian. The announcement is 0xBE, n, the
// user's name and a NUL; a remote command is 0xBF, n, a UTF-8 script text and a NUL
// (n counts the NUL). From the server a 0xBF frame carries a script text; any other byte
// on its own is consumed and ignored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t COLLAB_ANNOUNCEMENT = 0xBE;
constexpr uint8_t COLLAB_COMMAND = 0xBF;
// The server's port when the host setting names none.
constexpr uint16_t COLLAB_DEFAULT_PORT = 3000;
// The largest payload accepted from the server: a length above it is a broken stream,
// not a text worth allocating for.
constexpr uint32_t COLLAB_PAYLOAD_LIMIT = 16u * 1024u * 1024u;

// 0xBE, n and the name with its NUL.
std::string CollabAnnouncementFrame(const char* name);
// 0xBF, n and the text, stripped of blanks at both ends, with its NUL.
std::string CollabCommandFrame(const char* utf8Text);
// The text such a frame carries: the script text without the blanks around it.
std::string CollabCommandText(const char* utf8Text);

enum CollabDecodeError : int32_t {
    COLLAB_DECODE_OK = 0,
    COLLAB_DECODE_TOO_LONG = 1,       // the announced length is above COLLAB_PAYLOAD_LIMIT
    COLLAB_DECODE_UNTERMINATED = 2,   // the payload does not end with its NUL (n = 0 included)
};

// The reader's state between pieces of the stream.
struct CollabDecoder {
    uint8_t header[4] = {};  // length bytes received so far
    uint32_t headerCount = 0;
    uint32_t length = 0;
    bool inFrame = false;  // a 0xBF was read and its frame is not complete yet
    std::string payload;
    int32_t error = COLLAB_DECODE_OK;  // once set, the reader refuses every further byte
    uint64_t ignored = 0;              // stray bytes consumed so far
};

// Reads the bytes in order; every complete text (the payload up to its first NUL) is
// appended to texts. Returns 1, or 0 once the stream is broken (decoder->error says how);
// the texts completed before the fault are kept.
int32_t CollabDecoderFeed(CollabDecoder* decoder, const void* bytes, size_t size, std::vector<std::string>* texts);
// Back to the start of a stream.
void CollabDecoderReset(CollabDecoder* decoder);

// Splits the host setting "host" or "host:port" into its parts; the port is
// COLLAB_DEFAULT_PORT when none is given. 0 for an empty host or a port that is not a
// number from 1 to 65535.
int32_t CollabParseHost(const char* setting, std::string* host, uint16_t* port);
