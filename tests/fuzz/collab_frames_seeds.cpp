// Writes the seed corpus of the collaboration frame reader: the frames of the protocol's
// examples, in one piece and byte by byte, and a stream with stray bytes.
#include <cstdio>
#include <string>

#include "model/io/collab_frames.h"

int main(int argc, char** argv)
{
    if (argc < 2) return 1;
    const std::string undo = CollabCommandFrame("(\xD8\xA5\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1)");
    const std::string seeds[] = {
        std::string(1, '\x0F') + undo,
        std::string(1, '\x00') + undo + CollabCommandFrame("(x)"),
        std::string(1, '\x03') + "\xBE\x42" + CollabCommandFrame("(y)") + "\xBF\x04\x00\x00",
    };
    int index = 0;
    for (const std::string& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/seed" + std::to_string(index++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(seed.data(), 1, seed.size(), f);
        std::fclose(f);
    }
    return 0;
}
