// The schedule's texts laid out so that none covers another: a text keeps its place when
// free, moves a line away from its bar, is cut with an ellipsis to the room left, or is
// left out; the tooltip names the whole texts not shown whole.
#include "pages/planning/schedule_labels.h"

#include <gtest/gtest.h>

namespace {

// 6 pixels a character (an ellipsis counts as one), 10 pixels high.
void Measure(const std::string& text, double* w, double* h)
{
    size_t characters = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have the top bits 10 and are skipped.
    // The three bytes of the ellipsis therefore add one character, 6 pixels.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    *w = 6.0 * static_cast<double>(characters);
    *h = 10;
}

// A positive step moves a text towards larger y, which is up in these cases, and -1 towards
// smaller y. The default slideTo of -1 lies left of the starts used here, so only requests that
// give a larger value slide sideways.
ScheduleLabelRequest At(const char* text, double x, double y, int32_t step = 1, double slideTo = -1)
{
    ScheduleLabelRequest r;
    r.text = text;
    r.x = x;
    r.y = y;
    r.step = step;
    r.slideTo = slideTo;
    return r;
}

struct Expect {
    bool drawn;
    const char* shown;  // null: "abcdefgh" and the ellipsis
    double x, y;
};

// Moved texts go 12 pixels a line, and three lines are tried: 0, 12 and 24, after which the fourth
// text is left out. Sideways a gap of 6 pixels stays free. "[1] House" is 54 wide from 100, so the
// next text slides to 160. With a neighbour at 60, eight characters and the ellipsis take 54.
// Texts may share 4 of their 10 pixels of height, as at y 0 and 6; sharing 5 moves the second from
// 5 to 17.
TEST(ScheduleLabels, NoTwoTextsCoverEachOther)
{
    const char* ell = "\xE2\x80\xA6";
    struct Case {
        const char* what;
        std::vector<ScheduleLabelRequest> requests;
        std::vector<Expect> expected;
        std::vector<ScheduleLabelObstacle> bars;
    } cases[] = {
        {"apart: each at its place",
         {At("[1] <5> House", 0, 0), At("[2] <3> Barn", 0, 40)},
         {{true, "[1] <5> House", 0, 0}, {true, "[2] <3> Barn", 0, 40}}},
        {"the roots of a merged project: the second moves a line up",
         {At("[1] <16> House", 100, 50), At("[1] <9> Garage", 100, 50)},
         {{true, "[1] <16> House", 100, 50}, {true, "[1] <9> Garage", 100, 62}}},
        {"completions move down",
         {At("50.00%", 10, 20, -1), At("25.00%", 10, 20, -1)},
         {{true, "50.00%", 10, 20}, {true, "25.00%", 10, 8}}},
        {"every line taken from the same start: left out",
         {At("aaaa", 0, 0), At("bbbb", 0, 0), At("cccc", 0, 0), At("dddd", 0, 0)},
         {{true, "aaaa", 0, 0}, {true, "bbbb", 0, 12}, {true, "cccc", 0, 24}, {false, "", 0, 0}}},
        {"a neighbour further right on every line: cut to the room",
         {At("xx", 60, 0), At("xx", 60, 12), At("xx", 60, 24), At("abcdefghijklmnop", 0, 0)},
         {{true, "xx", 60, 0}, {true, "xx", 60, 12}, {true, "xx", 60, 24}, {true, nullptr, 0, 0}}},
        {"no room for one character and the ellipsis: left out",
         {At("x", 8, 0), At("x", 8, 12), At("x", 8, 24), At("abcdef", 0, 0)},
         {{true, "x", 8, 0}, {true, "x", 8, 12}, {true, "x", 8, 24}, {false, "", 0, 0}}},
        {"the roots of a merged project slide along their bar when it is long enough",
         {At("[1] House", 100, 50, 1, 300), At("[1] Garage", 100, 50, 1, 300), At("[1] Shed", 100, 50, 1, 200)},
         {{true, "[1] House", 100, 50}, {true, "[1] Garage", 160, 50}, {true, "[1] Shed", 100, 62}}},
        {"a moved text keeps off the bars",
         {At("aaaa", 0, 0), At("bbbb", 0, 0)},
         {{true, "aaaa", 0, 0}, {true, "bbbb", 0, 24}},
         {{0, 12, 100, 8}}},
        {"line boxes may share their leading",
         {At("aaaa", 0, 0), At("bbbb", 0, 6), At("cccc", 0, -6, -1)},
         {{true, "aaaa", 0, 0}, {true, "bbbb", 0, 6}, {true, "cccc", 0, -6}}},
        {"more than the leading shared: moved",
         {At("aaaa", 0, 0), At("bbbb", 0, 5)},
         {{true, "aaaa", 0, 0}, {true, "bbbb", 0, 17}}},
        {"an empty label takes no room",
         {At("", 0, 0), At("abc", 0, 0)},
         {{false, "", 0, 0}, {true, "abc", 0, 0}}},
    };
    for (Case& c : cases) {
        // A case that gives no bars leaves that member an empty vector, so only the case about
        // bars tests obstacles.
        const std::vector<ScheduleLabelBox> boxes = ScheduleLabelLayout(c.requests, Measure, c.bars);
        // Must stop the test on a mismatch, because the loop below indexes expected by the
        // position of the box.
        ASSERT_EQ(boxes.size(), c.expected.size()) << c.what;
        for (size_t k = 0; k < boxes.size(); k++) {
            const Expect& e = c.expected[k];
            EXPECT_EQ(boxes[k].drawn, e.drawn) << c.what << " #" << k;
            // Checked before the skip below: a text cut or left out must still carry its whole
            // wording.
            EXPECT_EQ(boxes[k].full, c.requests[k].text) << c.what << " #" << k;
            // The empty text and the zeros in the table are only fillers for a label left out, so
            // nothing more is compared.
            if (!e.drawn) continue;
            EXPECT_EQ(boxes[k].shown, e.shown ? std::string(e.shown) : std::string("abcdefgh") + ell) << c.what << " #" << k;
            EXPECT_EQ(boxes[k].x, e.x) << c.what << " #" << k;
            EXPECT_EQ(boxes[k].y, e.y) << c.what << " #" << k;
        }
        // Pairs with a label left out are compared too, so such a box must count as overlapping
        // nothing.
        for (size_t a = 0; a < boxes.size(); a++)
            for (size_t b = a + 1; b < boxes.size(); b++)
                EXPECT_FALSE(ScheduleLabelsOverlap(boxes[a], boxes[b])) << c.what << " #" << a << " #" << b;
    }
}

TEST(ScheduleLabels, ManyMergedRootsNeverOverlapAndTheHiddenOnesAreInTheTip)
{
    // Eight projects merged: every root at day 0, row 0, and staggered children.
    std::vector<ScheduleLabelRequest> requests;
    // Each project adds three requests: a root and a completion that start where those of the
    // other projects do, and a child 7 pixels further right than the last, far less than its text
    // is wide.
    for (int k = 0; k < 8; k++) {
        requests.push_back(At(("[1] <10> Project " + std::to_string(k)).c_str(), 100, 50));
        requests.push_back(At("0.00%", 100, 30, -1));
        requests.push_back(At(("[1.1] <3> Part " + std::to_string(k)).c_str(), 100 + 7 * k, 80));
    }
    const std::vector<ScheduleLabelBox> boxes = ScheduleLabelLayout(requests, Measure);
    int drawn = 0;
    for (size_t a = 0; a < boxes.size(); a++) {
        drawn += boxes[a].drawn;
        for (size_t b = a + 1; b < boxes.size(); b++) EXPECT_FALSE(ScheduleLabelsOverlap(boxes[a], boxes[b])) << a << " " << b;
    }
    // Only a lower bound, so the exact number of labels that find room among the 24 is left to the
    // layout.
    EXPECT_GT(drawn, 6);
    // Over the roots' place: the whole text of each root label not shown whole.
    const std::string tip = ScheduleLabelTip(boxes, 101, 51);
    // The first root asked for keeps its place, so the tip over that place has no reason to name
    // it.
    EXPECT_EQ(tip.find("Project 0"), std::string::npos) << "shown whole: no tip";
    // Eight roots compete for the few lines at one start, so the last is not shown whole and must
    // be named in full.
    EXPECT_NE(tip.find("[1] <10> Project 7"), std::string::npos) << tip;
    EXPECT_EQ(ScheduleLabelTip(boxes, 5000, 5000), "");
}

}  // namespace
