// What a peer's text costs the window's maquette in a shared session: the solids of what it
// changed are made, and nothing else of the model is looked at, however large the model.
#include "collab_client_fixture.h"

#include "model/maquette.h"
#include "model/maquette_build.h"

namespace {

// The user's walls: `count` in rows of 200, 0.8 m long, 2 m apart.
std::string UsersWalls(int count)
{
    std::string walls;
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i % 200), y = std::to_string(2 * (i / 200));
        walls += WallText(x, y, x + ".8", y);
    }
    return walls;
}

struct Texts {
    const char* what;
    std::string text;
};

// A peer's text costs the maquette what it changes: the count for each text is the same in a
// model of one wall as in a model of 2,000, whether the peer's wall stands alone or joins the
// user's first wall at its end.
class CollabRebuildTest : public CollabClientTest {
protected:
    // The maquette's count of keys made and solids looked at over one peer's text.
    static uint64_t VisitsOf(CollabRelay& relay, CollabLink* link, const std::string& text)
    {
        const uint64_t before = MaquetteVisits();
        EXPECT_TRUE(PeerText(relay, link, text));
        return MaquetteVisits() - before;
    }
};

TEST_F(CollabRebuildTest, APeersTextLooksAtWhatItChangesWhateverTheSizeOfTheModel)
{
    const Texts texts[] = {
        {"a wall apart", WallText("0", "1000", "1", "1000")},
        {"a wall joined to the user's first", WallText("0.8", "0", "0.8", "-1")},
        {"another wall apart", WallText("5", "1000", "6", "1000")},
    };
    std::vector<uint64_t> visits[2];
    const int sizes[2] = {1, 2000};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(sizes[k]);
        OwnSession session;
        ConnectAsAlice(session);
        FloorRecord* floor = g_document->currentFloor;
        EvaluateScript(UsersWalls(sizes[k]).c_str(), 0);
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        ASSERT_EQ(floor->walls->count, uint32_t(sizes[k]));
        for (const Texts& t : texts) {
            SCOPED_TRACE(t.what);
            const uint32_t walls = floor->walls->count;
            visits[k].push_back(VisitsOf(session.relay, session.link, t.text));
            EXPECT_EQ(floor->walls->count, walls + 1);
        }
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(session.d, CMD_DISCONNECT);
    }
    for (size_t t = 0; t < std::size(texts); ++t) {
        SCOPED_TRACE(texts[t].what);
        EXPECT_GT(visits[0][t], 0u);
        EXPECT_EQ(visits[1][t], visits[0][t]);
    }
}

}  // namespace
