#pragma once
// A peer's texts drawn at random, for the tests that hold two copies side by side: every
// primitive in turn, with small numbers, solid numbers and lists of them, points, texts, the
// per-copy readings and nested calls as operands; solids, elements and model procedures (that
// read and change the peer's state) made beside them for the calls to name. The value of each
// call a text makes is kept in the peer's state, v0 to v(kValues - 1), for the copies to compare.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/script/copies_compare.h"

namespace peer_text_draw {

// A peer's text, or (once: true) a text of no known source.
struct Text {
    std::string text;
    bool once = false;
};

// The values a drawn text keeps.
constexpr int kValues = 6;

class TextDraw {
public:
    // Each primitive is drawn `passes` times before EveryPrimitiveDrawn.
    TextDraw(uint32_t seed, size_t passes)
        : random_(seed), primitives_(copies_compare::PrimitiveNames()), order_(primitives_), passes_(passes)
    {
        std::shuffle(order_.begin(), order_.end(), random_);
    }

    size_t PrimitiveCount() const { return primitives_.size(); }
    bool EveryPrimitiveDrawn() const { return next_ >= passes_ * order_.size(); }

    Text Next()
    {
        Text t;
        t.once = Pick(8) == 0;
        switch (Pick(10)) {
        case 0:
            // A model procedure under two of its names, each doing something else.
            t.text = "(state n 0) (state (" + ModelName() + ") (change n (+ n 1)) " + Call(2) + " n) (state (" +
                     ModelName() + ") (change n (+ n 2)) (جدار 0 0 1 0 3 0 (- 0 n) 1 (- 0 n)))";
            break;
        case 1: t.text = "(تجديد)"; break;
        case 2: t.text = "(جدار 0 0 1 0 3 0 " + Number() + " 4 " + Number() + ")"; break;
        case 3: t.text = "(مكعب " + Number() + ") (هرم " + Number() + ")"; break;
        case 4: t.text = "(بلاطة 0 0 0 0 0.2 (_ 0 0 4 0 4 4 0 4))"; break;
        case 5: t.text = "(state (model) (مكعب 1) " + Call(1) + ") (تجديد)"; break;
        default:
            for (int k = 0; k < kValues; ++k)
                t.text += "(state v" + std::to_string(k) + " " + Call(2, order_[next_++ % order_.size()]) + ") ";
            break;
        }
        return t;
    }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::string Number()
    {
        static const char* const kNumbers[] = {"0", "1", "2", "3", "4", "-1", "0.5", "2.25", "-3.75", "7"};
        return kNumbers[Pick(std::size(kNumbers))];
    }
    std::string ModelName()
    {
        static const char* const kNames[] = {"model", "maquette", "maqueta", "مجسم"};
        return kNames[Pick(std::size(kNames))];
    }
    std::string Call(int depth) { return Call(depth, primitives_[Pick(primitives_.size())]); }
    // The operands in one of the shapes the primitives take: small whole numbers; a text, then
    // numbers; numbers, then a list of solids or points; or anything, up to nine of them.
    std::string Call(int depth, const std::string& primitive)
    {
        std::string call = "(" + primitive;
        const size_t shape = Pick(5);
        const size_t operands = shape == 4 ? Pick(10) : Pick(6);
        if (shape == 1) call += Pick(2) ? " \"bob\"" : " \"a\"";
        for (size_t k = 0; k < operands; ++k)
            call += " " + (shape >= 3 ? Operand(depth - 1) : std::to_string(Pick(3)));
        if (shape == 2) call += " " + Operand(depth - 1);
        return call + ")";
    }
    std::string Operand(int depth)
    {
        switch (Pick(16)) {
        case 0: return "(_ 1 2 3)";
        case 1: return "(_ " + Number() + ")";
        case 2: return "(_ 0 0 4 0 4 4 0 4)";
        case 3: return Pick(2) ? "\"a\"" : "\"bob\"";
        case 4: return "(_ (_ 0 0 0) (_ 1 2 0) (_ 3 1 1))";
        case 5: return "(بدول 1)";
        case 6: return "(قبل (آن))";
        case 7: return "n";
        case 8:
        case 9: return depth > 0 ? Call(depth) : Number();
        default: return Number();
        }
    }

    std::mt19937 random_;
    std::vector<std::string> primitives_;
    std::vector<std::string> order_;
    size_t passes_;
    size_t next_ = 0;
};

}  // namespace peer_text_draw
