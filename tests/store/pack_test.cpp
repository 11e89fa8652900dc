// The packer against a plain reference of the same parse: at each position the longest
// match within the 4096-byte ring (of the longest, the nearest), found by trying every
// position, and the cheapest token stream over those matches (of equal costs a literal,
// then the shortest match).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/pack.h"
#include "store/sections.h"

namespace {

Bytes ReferencePack(const Bytes& text, uint8_t padding)
{
    // The ring begins filled with spaces, so a match may start before the text.
    Bytes s(RingStart, ' ');
    for (uint8_t c : text) s.push_back(c);
    const size_t n = text.size();
    std::vector<int> length(n, 0), position(n, 0);
    for (size_t t = 0; t < n; ++t) {
        const int b = int(t) + RingStart, limit = int(std::min<size_t>(18, n - t));
        // Going from near to far and replacing only on a longer match keeps the nearest of equal
        // length. The source may run past b into the text being matched, as in a long run of one
        // letter.
        for (int a = b - 1; a >= 0 && b - a <= RingSize; --a) {
            int k = 0;
            while (k < limit && s[size_t(a + k)] == s[size_t(b + k)]) ++k;
            if (k >= 3 && k > length[t]) {
                length[t] = k;
                position[t] = a % RingSize;
            }
        }
    }
    // cost[t * 8 + g] is the fewest bytes for the text from t on when g tokens are already in the
    // current flag group; at the end of the text it is 0. The table is filled backwards, since
    // each entry needs later ones.
    std::vector<uint32_t> cost((n + 1) * 8, 0);
    std::vector<int> choice((n + 1) * 8, 0);
    for (size_t t = n; t-- > 0;)
        for (int g = 0; g < 8; ++g) {
            // The first token of a group also pays for the flag byte; beyond that a literal costs
            // 1 and a match 2.
            const uint32_t flag = g == 0;
            const size_t next = size_t(g + 1) % 8;
            cost[t * 8 + size_t(g)] = flag + 1 + cost[(t + 1) * 8 + next];
            // Each shorter length is a match at the same position too. The strict comparison lets
            // the literal, then the shortest match, win a tie.
            for (int len = 3; len <= length[t]; ++len)
                if (flag + 2 + cost[(t + size_t(len)) * 8 + next] < cost[t * 8 + size_t(g)]) {
                    cost[t * 8 + size_t(g)] = flag + 2 + cost[(t + size_t(len)) * 8 + next];
                    choice[t * 8 + size_t(g)] = len;
                }
        }
    Bytes out;
    size_t flagAt = 0;
    int count = 0;
    for (size_t t = 0; t < n; ++count) {
        if (count % 8 == 0) {
            flagAt = out.size();
            out.push_back(0);
        }
        const int len = choice[t * 8 + size_t(count % 8)];
        if (len == 0) {
            out[flagAt] = uint8_t(out[flagAt] | 1 << (count % 8));
            out.push_back(text[t++]);
        } else {
            // Position 0xABC with length 5 gives 0xBC and 0xA2: the low eight bits, then the high
            // four bits beside the length minus 3.
            out.push_back(uint8_t(position[t] & 0xFF));
            out.push_back(uint8_t((position[t] >> 4 & 0xF0) | (len - 3)));
            t += size_t(len);
        }
    }
    out.push_back(padding);
    return out;
}

TEST(Pack, SameTokensAsTheExhaustiveSearch)
{
    std::mt19937 random(2026);
    // A negative Alphabet is the period of a repeated text; a SpaceEvery of n above 0 makes about
    // one byte in n + 1 a space.
    struct Kind { const char* What; int Size; int Alphabet; int SpaceEvery; };
    const Kind kinds[] = {
        {"random bytes", 3000, 256, 0},  {"two letters", 6000, 2, 0},   {"mostly spaces", 6000, 2, 1},
        {"short words", 9000, 5, 4},     {"long runs", 9000, 1, 0},     {"empty", 0, 1, 0},
        {"one byte", 1, 1, 0},           {"three", 3, 1, 0},            {"eighteen", 18, 1, 0},
        {"nineteen", 19, 2, 0},          {"periodic", 5000, -7, 0},
    };
    for (const Kind& k : kinds) {
        Bytes text;
        for (int i = 0; i < k.Size; ++i) {
            if (k.Alphabet < 0) text.push_back(uint8_t("abc ab "[i % -k.Alphabet]));
            else if (k.SpaceEvery && random() % uint32_t(k.SpaceEvery + 1) == 0) text.push_back(' ');
            else text.push_back(uint8_t('a' + random() % uint32_t(k.Alphabet)));
        }
        if (k.Alphabet == 256)
            for (uint8_t& b : text) b = uint8_t(random());
        EXPECT_EQ(PackOptimal(text, 0x5A), ReferencePack(text, 0x5A)) << k.What;
    }
}

} // namespace
