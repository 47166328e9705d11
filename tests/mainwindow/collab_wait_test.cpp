// The user's change that waits behind a shared session's burst of texts, in the main window
// connected to the test relay: the prompt line says so for as long as it waits, whatever the
// peers' texts applied meanwhile say, and no longer once the change is applied.
#include "collab_client_fixture.h"

#include "tools/journal.h"

namespace {

class ChangeThatWaitsTest : public CollabClientTest {};

}  // namespace

// A peer's burst of walls, each of which says on the prompt line that it is done, is applied
// a few texts a turn; the user's undo, sent behind it, has waited more than a second on the
// link's clock while most of the burst is still to come. After every turn that applies some
// of the burst from then on, the prompt line says that the change waits; once the undo has
// been applied in its place, it no longer does.
TEST_F(ChangeThatWaitsTest, TheWaitIsSaidAfterEveryTurnOfABurstUntilTheChangeIsApplied)
{
    OwnSession session;
    ConnectAsAlice(session);
    qoDesk* d = session.d;
    CollabLink* link = session.link;
    FloorRecord* floor = g_document->currentFloor;
    const uint32_t walls = floor->walls->count;
    constexpr int kWalls = 12 * COLLAB_TEXTS_PER_TURN;
    std::string burst;
    for (int i = 0; i < kWalls; ++i)
        burst += CollabCommandFrame(WallText(std::to_string(i), "0", std::to_string(i) + ".5", "0").c_str());
    const uint64_t read = link->BytesRead();
    session.relay.SendToAll(burst);
    // The undo once the burst has begun to arrive: the server has it behind.
    ASSERT_TRUE(RunEventsUntil([&] { return link->BytesRead() > read; }, kBound));
    const auto applied = [&] { return floor->walls->count - walls; };
    RunToolOnce(TOOL_UNDO);
    ASSERT_EQ(d->SentTextsAwaited(), 1u);
    s_now += 1500;

    const wxString waits = MessageText(1349) + " ";
    const uint32_t sent = applied();
    int said = 0;
    std::vector<wxString> hidden;
    ASSERT_TRUE(RunEventsUntil(
        [&] {
            if (d->SentTextsAwaited() > 0 && applied() > sent) {
                const wxString line = PromptLine(d);
                if (line == waits) {
                    ++said;
                } else {
                    hidden.push_back(line);
                }
            }
            return d->SentTextsAwaited() == 0 && link->Waiting() == 0 && !link->InFrame();
        },
        kBound));
    EXPECT_TRUE(hidden.empty()) << hidden.size() << " turns said \"" << hidden.front().utf8_string() << "\"";
    EXPECT_GE(said, 4) << "the burst was not applied over several turns while the undo waited";
    EXPECT_EQ(applied(), uint32_t(kWalls - 1)) << "every wall but the one the undo took out";
    EXPECT_NE(PromptLine(d), waits);
    EXPECT_TRUE(Connected());
    ScriptedPrompts prompts;
    if (JournalIsModified()) prompts.answers = {ANSWER_NO};
    Choose(d, CMD_DISCONNECT);
}
