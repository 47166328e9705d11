// libFuzzer target of the collaboration frame reader: whatever the server sends, the
// reader stays within its bound, and the pieces the bytes arrive in change nothing.
#include <cstdlib>

#include "model/io/collab_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The first byte chooses the size of the pieces.
    const size_t piece = data[0] % 16 + 1;
    ++data;
    --size;

    CollabDecoder whole;
    std::vector<std::string> wholeTexts;
    const int32_t wholeResult = CollabDecoderFeed(&whole, data, size, &wholeTexts);

    CollabDecoder split;
    std::vector<std::string> splitTexts;
    int32_t splitResult = 1;
    for (size_t at = 0; at < size; at += piece)
        splitResult = CollabDecoderFeed(&split, data + at, size - at < piece ? size - at : piece, &splitTexts);

    if (wholeResult != splitResult || whole.error != split.error || wholeTexts != splitTexts) std::abort();
    if (whole.payload.size() > COLLAB_PAYLOAD_LIMIT) std::abort();
    for (const std::string& text : wholeTexts)
        if (text.size() >= COLLAB_PAYLOAD_LIMIT) std::abort();
    return 0;
}
