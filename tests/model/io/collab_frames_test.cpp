/*
 * Checks the byte layout of collaboration frames, their decoding from a stream cut at arbitrary
 * places, and the parsing of a host setting. A frame is a marker byte (0xBE for an announcement,
 * 0xBF for a command), a four-byte length with the low byte first, and the text with a closing NUL
 * that the length includes. CollabDecoder carries the state from one CollabDecoderFeed call to the
 * next, so a frame may begin in one call and end in another. A fault stays in the decoder until
 * CollabDecoderReset.
 */
#include "model/io/collab_frames.h"

#include <gtest/gtest.h>

namespace {

// Builds the string byte by byte because frames contain zeros, at which a string made from a C
// literal would end.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// "(إلغاء)" in UTF-8.
const char kUndo[] = "(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)";

// Returns the texts completed by this call alone; the decoder keeps any unfinished frame. The
// result is 1 while the stream is sound and 0 once it is refused.
std::vector<std::string> FeedAll(CollabDecoder* d, const std::string& stream, int32_t* result)
{
    std::vector<std::string> texts;
    *result = CollabDecoderFeed(d, stream.data(), stream.size(), &texts);
    return texts;
}

}  // namespace

TEST(CollabFrames, FramesAreByteExact)
{
    // The length 6 is five letters plus the NUL.
    EXPECT_EQ(CollabAnnouncementFrame("alice"), Bytes({0xBE, 0x06, 0, 0, 0, 'a', 'l', 'i', 'c', 'e', 0}));
    EXPECT_EQ(CollabAnnouncementFrame("-"), Bytes({0xBE, 0x02, 0, 0, 0, '-', 0}));
    EXPECT_EQ(CollabCommandFrame(kUndo), Bytes({0xBF, 0x0D, 0x00, 0x00, 0x00, 0x28, 0xD8, 0xA5, 0xD9, 0x84, 0xD8, 0xBA,
                                                0xD8, 0xA7, 0xD8, 0xA1, 0x29, 0x00}));
    // White space at both ends is trimmed before the length is taken: "(x)" and its NUL give 4.
    EXPECT_EQ(CollabCommandFrame(" \t(x)\r\n"), Bytes({0xBF, 4, 0, 0, 0, '(', 'x', ')', 0}));
    EXPECT_EQ(CollabCommandFrame(" \n "), Bytes({0xBF, 1, 0, 0, 0, 0}));
    // A null text gives the same frame as a blank one: length 1, just the NUL.
    EXPECT_EQ(CollabCommandFrame(nullptr), Bytes({0xBF, 1, 0, 0, 0, 0}));
    // A length past one byte is written low byte first.
    const std::string big = CollabCommandFrame(std::string(300, 'a').c_str());
    // 300 letters and the NUL make 301, or 0x12D, hence 0x2D then 0x01.
    EXPECT_EQ(big.substr(0, 5), Bytes({0xBF, 0x2D, 0x01, 0, 0}));
}

TEST(CollabFrames, FramesArriveInAnyPiecesAndStrayBytesAreIgnored)
{
    // Two commands together, with stray bytes (0xBE included) before, between and after.
    const std::string stream = Bytes({0xBE, 0x07}) + CollabCommandFrame(kUndo) + Bytes({0x00, 0xBE}) +
                               CollabCommandFrame("(x)") + Bytes({0x42});
    // Pieces of one byte split the header and the two-byte letters; the full size delivers both
    // commands in one call.
    for (size_t piece : {size_t(1), size_t(2), size_t(5), size_t(7), stream.size()}) {
        SCOPED_TRACE(piece);
        CollabDecoder d;
        std::vector<std::string> texts;
        for (size_t at = 0; at < stream.size(); at += piece) {
            // The last piece may be shorter: the stream has 32 bytes, so pieces of 5 end with one
            // of 2.
            const size_t size = std::min(piece, stream.size() - at);
            ASSERT_EQ(CollabDecoderFeed(&d, stream.data() + at, size, &texts), 1);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{kUndo, "(x)"}));
        // Two bytes before, two between and one after the commands.
        EXPECT_EQ(d.ignored, 5u);
        EXPECT_FALSE(d.inFrame);
    }
}

TEST(CollabFrames, AFrameCutShortStaysPendingUntilItsLastByte)
{
    const std::string frame = CollabCommandFrame("(x)");
    CollabDecoder d;
    int32_t result = 0;
    // Everything but the closing NUL has arrived. That is no error, yet the text is held back.
    EXPECT_TRUE(FeedAll(&d, frame.substr(0, frame.size() - 1), &result).empty());
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(d.inFrame);
    EXPECT_EQ(FeedAll(&d, frame.substr(frame.size() - 1), &result), std::vector<std::string>{"(x)"});
    EXPECT_FALSE(d.inFrame);
}

TEST(CollabFrames, BrokenStreamsAreRefusedAndStayRefused)
{
    const std::string good = CollabCommandFrame("(x)");
    // The lengths are read low byte first, so "one past the bound" is 0x01000001, one more than 16
    // MiB. An empty payload counts as unterminated because it has no room for the NUL.
    const struct {
        const char* what;
        std::string stream;
        int32_t error;
    } cases[] = {
        {"huge length", Bytes({0xBF, 0xF0, 0xFF, 0xFF, 0xFF}), COLLAB_DECODE_TOO_LONG},
        {"one past the bound", Bytes({0xBF, 0x01, 0x00, 0x00, 0x01}), COLLAB_DECODE_TOO_LONG},
        {"no NUL", Bytes({0xBF, 3, 0, 0, 0, '(', 'x', ')'}), COLLAB_DECODE_UNTERMINATED},
        {"empty payload", Bytes({0xBF, 0, 0, 0, 0}), COLLAB_DECODE_UNTERMINATED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CollabDecoder d;
        // Starts at 1 so that the 0 expected below must come from the decoder.
        int32_t result = 1;
        // The text completed before the fault is delivered; nothing after it.
        std::vector<std::string> texts = FeedAll(&d, good + c.stream + good, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(d.error, c.error);
        EXPECT_EQ(texts, std::vector<std::string>{"(x)"});
        // Even a sound frame yields nothing after a fault, until the reset below.
        EXPECT_TRUE(FeedAll(&d, good, &result).empty());
        EXPECT_EQ(result, 0);
        CollabDecoderReset(&d);
        EXPECT_EQ(FeedAll(&d, good, &result), std::vector<std::string>{"(x)"});
    }
}

TEST(CollabFrames, TheLargestLengthIsAcceptedAndATextEndsAtItsFirstNul)
{
    CollabDecoder d;
    std::vector<std::string> texts;
    const std::string header = Bytes({0xBF, 0x00, 0x00, 0x00, 0x01});  // exactly 16 MiB
    ASSERT_EQ(CollabDecoderFeed(&d, header.data(), header.size(), &texts), 1);
    EXPECT_TRUE(d.inFrame);
    // The buffer must grow with the bytes that arrive, not with the announced length: a five-byte
    // header may not reserve 16 MiB.
    EXPECT_LT(d.payload.capacity(), 1024u);

    // Drops the open 16 MiB frame, which would otherwise take the next bytes as its payload.
    CollabDecoderReset(&d);
    // The six payload bytes end in a NUL, so the frame is accepted, but the text stops at the
    // first NUL and "y" is lost.
    const std::string inner = Bytes({0xBF, 6, 0, 0, 0, '(', 'x', ')', 0, 'y', 0});
    int32_t result = 0;
    EXPECT_EQ(FeedAll(&d, inner, &result), std::vector<std::string>{"(x)"});
    EXPECT_EQ(result, 1);
}

TEST(CollabFrames, HostSettingTakesAnOptionalPort)
{
    // Without a colon the port is 3000. After a colon there must be a whole number from 1 to
    // 65535, and the host before it may not be empty.
    const struct {
        const char* setting;
        int32_t ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1", 1, "127.0.0.1", 3000}, {"server.local:4567", 1, "server.local", 4567},
        {"h:65535", 1, "h", 65535},          {"h:0", 0, "", 0},
        {"h:65536", 0, "", 0},               {"h:", 0, "", 0},
        {"h:12a", 0, "", 0},                 {":3000", 0, "", 0},
        {"", 0, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string host;
        uint16_t port = 0;
        EXPECT_EQ(CollabParseHost(c.setting, &host, &port), c.ok);
        // After a refusal the host and port are not checked, so this test promises nothing about
        // them.
        if (!c.ok) continue;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}
