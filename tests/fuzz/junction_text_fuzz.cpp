// libFuzzer target of joints typed as the user's text: two to eight walls at one point, in and
// out of it, of every justification, at the origin or far out, with openings of every style
// near and across the joint, on the floor, sunk, up to the top or past it, all drawn from the
// input's bytes, built by the user's rebuild. Nothing ends the process, every solid is closed
// (each edge used as often either way) and no point strictly inside an opening's outline,
// across its wall's thickness, lies in its wall or in the junction's fill.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/services.h"
#include "model/document.h"
#include "model/maquette.h"
#include "script/script_cell.h"
#include "script/script_runner.h"
#include "tests/model/junction_rounds.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"

namespace {

// Draws below n from the input, two bytes at a time; nothing once it is read.
struct ByteDraws {
    const uint8_t* data;
    size_t size, at = 0;
    int operator()(int n)
    {
        unsigned v = 0;
        for (int k = 0; k < 2 && at < size; k++) v = v << 8 | data[at++];
        return static_cast<int>(v % static_cast<unsigned>(n));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        started = true;
        ServicesReset();
        ScriptInitKeywords();
        ScriptInstallServices();
        g_services.IsKeyDown = [](int32_t) { return 0; };
    }
    if (size == 0) return 0;
    DocumentCreate(0);
    JournalInstall();
    g_scriptPorts.document.recordStep = PostedStepRecord;
    g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    ByteDraws next{data + 1, size - 1};
    const auto& place = junction_round::kPlaces[data[0] % 2];
    const junction_round::Round round = junction_round::Draw(next, place[0], place[1]);
    if (junction_round::Type(round)) {
        MaquetteRebuild();
        const std::string fault = junction_round::Fault();
        if (!fault.empty()) {
            std::fprintf(stderr, "%s:%s\n", round.what.c_str(), fault.c_str());
            std::abort();
        }
    }
    g_scriptPorts.document = ScriptDocumentHooks{};
    DocumentDestroy();
    TransactionTypesReset();
    return 0;
}
