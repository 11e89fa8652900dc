#include "store/pack.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "store/sections.h"

namespace {

constexpr int MinMatch = 3, MaxMatch = 18;

// Longest match for every position of the text, against the ring as the decoder sees it:
// 4078 spaces before the text, matches at most 4096 bytes back; of the longest, the nearest.
// The positions whose first three bytes hash alike form a binary tree ordered by the bytes
// that follow them, newer positions above older ones; inserting a position walks one path, which
// holds the nearest position of every match length, and a position equal to the new one up
// to the longest match gives way to it. A search ends at the first position out of reach,
// since all below it are older.
struct MatchFinder {
    Bytes S;
    std::vector<uint8_t> Length;
    std::vector<uint16_t> Position;

    explicit MatchFinder(const Bytes& text)
        : S(RingStart + text.size() + 8, ' ')
    {
        std::copy(text.begin(), text.end(), S.begin() + RingStart);
        const int n = int(S.size()) - 8;   // 8 bytes beyond the text for word-wide comparison
        Length.assign(text.size(), 0);
        Position.assign(text.size(), 0);
        std::vector<int> head(0x10000, -1), node(2 * size_t(n), -1);   // smaller and larger child
        const uint8_t* s = S.data();
        // How many bytes from a and from b agree, known to agree up to `from`, at most `limit`;
        // compared eight at a time.
        auto common = [&](int a, int b, int from, int limit) {
            for (int len = from; len < limit; len += 8) {
                uint64_t x, y;
                std::memcpy(&x, s + a + len, 8);
                std::memcpy(&y, s + b + len, 8);
                if (x == y) continue;
                const int first = std::endian::native == std::endian::little ? std::countr_zero(x ^ y) : std::countl_zero(x ^ y);
                return std::min(limit, len + first / 8);
            }
            return limit;
        };
        // The ring's first positions all start with 18 spaces, so each would give way to the
        // next: the tree holds only the last of them, 18 before the text.
        for (int b = RingStart - MaxMatch; b + MinMatch <= n; ++b) {
            const int limit = std::min(MaxMatch, n - b);
            int& root = head[(uint32_t(s[b] << 16 | s[b + 1] << 8 | s[b + 2]) * 2654435761u) >> 16];
            int a = root;
            root = b;
            int* toSmaller = &node[2 * size_t(b)];
            int* toLarger = &node[2 * size_t(b) + 1];
            int lenSmaller = 0, lenLarger = 0, best = 0, bestAt = 0;
            for (;;) {
                if (a < 0 || b - a > RingSize) {
                    *toSmaller = *toLarger = -1;
                    break;
                }
                const int len = common(a, b, std::min(lenSmaller, lenLarger), limit);
                if (len > best) {
                    best = len;
                    bestAt = a;
                }
                int* pair = &node[2 * size_t(a)];
                if (len == limit) {
                    *toSmaller = pair[0];
                    *toLarger = pair[1];
                    break;
                }
                if (s[a + len] < s[b + len]) {
                    *toSmaller = a;
                    toSmaller = &pair[1];
                    lenSmaller = len;
                    a = pair[1];
                } else {
                    *toLarger = a;
                    toLarger = &pair[0];
                    lenLarger = len;
                    a = pair[0];
                }
            }
            if (b >= RingStart && best >= MinMatch) {
                Length[size_t(b - RingStart)] = uint8_t(best);
                Position[size_t(b - RingStart)] = uint16_t(bestAt & (RingSize - 1));
            }
        }
    }
};

struct TokenWriter {
    Bytes Out;
    size_t FlagAt = 0;
    int Count = 0;

    void Start()
    {
        if (Count % 8 == 0) {
            FlagAt = Out.size();
            Out.push_back(0);
        }
    }
    void Literal(uint8_t c)
    {
        Start();
        Out[FlagAt] = uint8_t(Out[FlagAt] | (1 << (Count % 8)));
        Out.push_back(c);
        ++Count;
    }
    void Match(uint16_t position, int length)
    {
        Start();
        Out.push_back(uint8_t(position & 0xFF));
        Out.push_back(uint8_t(((position >> 4) & 0xF0) | (length - MinMatch)));
        ++Count;
    }
};

// Numbers for the eight positions within a flag group, computed together: positions 0 .. 3
// in Low, 4 .. 7 in High (vectors of four, which every target computes as one).
using Four = int32_t __attribute__((vector_size(16)));
struct Lanes {
    Four Low, High;
};

inline Lanes Min(const Lanes& a, const Lanes& b)
{
    return {a.Low < b.Low ? a.Low : b.Low, a.High < b.High ? a.High : b.High};
}

} // namespace

Bytes PackGreedy(const Bytes& text, uint8_t padding)
{
    MatchFinder f(text);
    TokenWriter w;
    for (size_t t = 0; t < text.size();) {
        if (f.Length[t] >= MinMatch) {
            w.Match(f.Position[t], f.Length[t]);
            t += f.Length[t];
        } else {
            w.Literal(text[t++]);
        }
    }
    w.Out.push_back(padding);
    return w.Out;
}

Bytes PackOptimal(const Bytes& text, uint8_t padding)
{
    // Cost[t][g]: fewest bytes for text[t..] when g tokens of the current flag group are
    // already used; a token that opens a group also pays for its flag byte. Of equal costs
    // the literal wins, then the shortest match.
    //
    // A match from t ends at some p in t + 3 .. t + Length[t]; the cheapest is the least
    // Key[p] = Cost[p] * 32 + p over that range: of two ends less than 32 apart, the smaller
    // key has the smaller cost, or the same cost and the nearer end, and (Key - t) & 31 gives
    // the match length back. The keys (below 2^31 for any text under 50 MB) and their minima
    // over 2, 4, 8 and 16 ends are kept for the last 32 positions, for all eight group
    // positions at once; a token taken at group position g leaves the next one at g + 1.
    MatchFinder f(text);
    const int n = int(text.size());
    constexpr int Ring = 32, Levels = 5;   // widths 1, 2, 4, 8, 16
    std::vector<Lanes> table(size_t(Levels * Ring));
    auto at = [&](int level, int p) -> Lanes& { return table[size_t(level * Ring + (p & (Ring - 1)))]; };
    std::vector<uint8_t> choice(size_t(n) * 8, 0);   // 0 literal, else match length
    const Four zero = {}, flag = {32, 0, 0, 0};
    for (int level = 0; level < Levels; ++level) at(level, n) = {zero + n, zero + n};   // nothing left costs nothing
    for (int t = n - 1; t >= 0; --t) {
        const int length = f.Length[size_t(t)];
        const Lanes& following = at(0, t + 1);
        const Four literalLow = following.Low - (t + 1) + 32, literalHigh = following.High - (t + 1) + 32;   // costs times 32
        Four costLow = literalLow, costHigh = literalHigh, lenLow = zero, lenHigh = zero;
        if (length >= MinMatch) {
            const int level = 31 - __builtin_clz(unsigned(length - MinMatch + 1));
            const Lanes after = Min(at(level, t + MinMatch), at(level, t + length - (1 << level) + 1));
            lenLow = (after.Low - t) & 31;
            lenHigh = (after.High - t) & 31;
            const Four matchLow = after.Low - t - lenLow + 64, matchHigh = after.High - t - lenHigh + 64;
            const Four betterLow = matchLow < literalLow, betterHigh = matchHigh < literalHigh;
            costLow = betterLow ? matchLow : literalLow;
            costHigh = betterHigh ? matchHigh : literalHigh;
            lenLow = betterLow ? lenLow : zero;
            lenHigh = betterHigh ? lenHigh : zero;
        }
        const Four pickLow = __builtin_shufflevector(lenLow, lenHigh, 1, 2, 3, 4),
                   pickHigh = __builtin_shufflevector(lenHigh, lenLow, 1, 2, 3, 4);
        uint8_t* pick = &choice[size_t(t) * 8];
        for (int g = 0; g < 4; ++g) {
            pick[g] = uint8_t(pickLow[g]);
            pick[g + 4] = uint8_t(pickHigh[g]);
        }
        at(0, t) = {__builtin_shufflevector(costLow, costHigh, 1, 2, 3, 4) + flag + t,
                    __builtin_shufflevector(costHigh, costLow, 1, 2, 3, 4) + t};
        for (int level = 1; level < Levels; ++level)
            at(level, t) = Min(at(level - 1, t), at(level - 1, t + (1 << (level - 1))));
    }
    TokenWriter w;
    for (int t = 0; t < n;) {
        const uint8_t len = choice[size_t(t) * 8 + size_t(w.Count % 8)];
        if (len) {
            w.Match(f.Position[size_t(t)], len);
            t += len;
        } else {
            w.Literal(text[size_t(t++)]);
        }
    }
    w.Out.push_back(padding);
    return w.Out;
}

bool UnpackChunk(const Bytes& chunk, Bytes& out, uint32_t capacity)
{
    out.assign(capacity, 0);
    UnpackSource source;
    source.Input = chunk.data();
    bool overflow = false;
    const uint32_t length = Unpack(uint32_t(chunk.size()), out.data(), capacity, source, &overflow);
    out.resize(length);
    return !overflow;
}

void PutWord(Bytes& out, uint16_t w)
{
    out.push_back(uint8_t(w & 0xFF));
    out.push_back(uint8_t(w >> 8));
}

bool BuildDirectoryTail(const DirectoryImage& image, Bytes& out, std::string* problem)
{
    const IssueDirectoryRecord& d = image.Dir;
    const DirectoryRawWords& raw = image.Raw;
    auto refuse = [&](const std::string& text) {
        if (problem) *problem = text;
        return false;
    };
    const int n = d.SectionCount, m = d.JumpCount, K = d.PictureSlots;
    if (n < 0 || n > MaxSections) return refuse("more than 48 sections");
    if (m < 0 || m > MaxJumps) return refuse("more than 20 jump list entries");
    if (K < 0 || K > MaxPictureSlots) return refuse("more than 50 picture slots (49 pictures)");
    const int words = raw.LayoutWordCount;
    if (words < 1 || (words - 1) % 7 != 0 || (words - 1) / 7 < MinLayoutRecords)
        return refuse("the layout table needs at least 4 complete records");
    if (raw.LayoutWords[words - 1] != uint16_t(14 * ((words - 1) / 7) + 2))
        return refuse("the layout area's length word does not match its records");
    out.clear();
    for (int i = 0; i <= n; ++i) PutWord(out, raw.KeyWords[i]);
    for (int i = 0; i < n; ++i) PutWord(out, raw.SectionStartWords[i]);
    for (int i = 1; i <= m; ++i) PutWord(out, uint16_t(d.JumpList[i]));
    for (int i = 1; i <= n + 2; ++i) PutWord(out, d.ChunkTable[i]);
    for (int i = 1; i <= K; ++i) PutWord(out, d.PictureTable[i]);
    for (int i = 0; i < n; ++i) PutWord(out, raw.PackedWords[i]);
    PutWord(out, uint16_t(d.ArchiveMode));
    PutWord(out, uint16_t(m));
    PutWord(out, raw.ReservedWord);
    PutWord(out, uint16_t(n));
    PutWord(out, raw.CodeWords[0]);
    PutWord(out, raw.CodeWords[1]);
    PutWord(out, raw.FlagWord);
    PutWord(out, uint16_t(K));
    for (int i = 0; i < words; ++i) PutWord(out, raw.LayoutWords[i]);
    if (out.size() > size_t(DirectoryBlockSize))
        return refuse("the directory takes " + std::to_string(out.size()) + " bytes, more than 2000");
    return true;
}
