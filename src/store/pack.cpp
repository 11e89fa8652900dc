#include "store/pack.h"

#include <algorithm>

#include "store/sections.h"

namespace {

constexpr int MinMatch = 3, MaxMatch = 18;

// Longest match for every position of the text, against the ring as the decoder sees it:
// 4078 spaces before the text, matches at most 4096 bytes back; of the longest, the nearest.
// The positions with the same first two bytes form a binary tree ordered by the bytes that
// follow them, newer positions above older ones; inserting a position walks one path, which
// holds the nearest position of every match length, and a position equal to the new one up
// to the longest match gives way to it. A search ends at the first position out of reach,
// since all below it are older.
struct MatchFinder {
    Bytes S;
    std::vector<uint8_t> Length;
    std::vector<uint16_t> Position;

    explicit MatchFinder(const Bytes& text)
        : S(RingStart + text.size(), ' ')
    {
        std::copy(text.begin(), text.end(), S.begin() + RingStart);
        const int n = int(S.size());
        Length.assign(text.size(), 0);
        Position.assign(text.size(), 0);
        std::vector<int> head(0x10000, -1), smaller(size_t(n), -1), larger(size_t(n), -1);
        for (int b = 0; b + MinMatch <= n; ++b) {
            const int limit = std::min(MaxMatch, n - b);
            int& root = head[size_t(S[size_t(b)] << 8 | S[size_t(b + 1)])];
            int a = root;
            root = b;
            int* toSmaller = &smaller[size_t(b)];
            int* toLarger = &larger[size_t(b)];
            int lenSmaller = 0, lenLarger = 0, best = 0, bestAt = 0;
            for (;;) {
                if (a < 0 || b - a > RingSize) {
                    *toSmaller = *toLarger = -1;
                    break;
                }
                int len = std::min(lenSmaller, lenLarger);
                while (len < limit && S[size_t(a + len)] == S[size_t(b + len)]) ++len;
                if (len > best) {
                    best = len;
                    bestAt = a;
                }
                if (len == limit) {
                    *toSmaller = smaller[size_t(a)];
                    *toLarger = larger[size_t(a)];
                    break;
                }
                if (S[size_t(a + len)] < S[size_t(b + len)]) {
                    *toSmaller = a;
                    toSmaller = &larger[size_t(a)];
                    lenSmaller = len;
                    a = larger[size_t(a)];
                } else {
                    *toLarger = a;
                    toLarger = &smaller[size_t(a)];
                    lenLarger = len;
                    a = smaller[size_t(a)];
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
    // already used; a token that opens a group also pays for its flag byte. Held times 32,
    // with a match length in the low bits while choosing, so that of equal costs the
    // shortest match wins; the literal wins over a match of equal cost.
    MatchFinder f(text);
    const size_t n = text.size();
    constexpr int32_t NoMatch = 1 << 30;   // above the cost of any text below 16 MB
    std::vector<int32_t> cost((n + 1) * 8, 0);
    std::vector<uint8_t> choice((n + 1) * 8, 0);   // 0 literal, else match length
    for (size_t t = n; t-- > 0;) {
        // The cheapest continuation after a match from t, for every group position at once.
        int32_t after[8];
        for (int j = 0; j < 8; ++j) after[j] = NoMatch;
        for (int32_t len = MinMatch; len <= f.Length[t]; ++len) {
            const int32_t* next = &cost[(t + size_t(len)) * 8];
            for (int j = 0; j < 8; ++j) after[j] = std::min(after[j], next[j] + len);
        }
        const int32_t* literal = &cost[(t + 1) * 8];
        int32_t* here = &cost[t * 8];
        uint8_t* pick = &choice[t * 8];
        for (int g = 0; g < 8; ++g) {
            const int next = (g + 1) % 8;
            const int32_t viaMatch = (after[next] & ~31) + 2 * 32, viaLiteral = literal[next] + 32;
            const bool match = viaMatch < viaLiteral;   // never for NoMatch
            here[g] = (g == 0 ? 32 : 0) + (match ? viaMatch : viaLiteral);
            pick[g] = match ? uint8_t(after[next] & 31) : 0;
        }
    }
    TokenWriter w;
    for (size_t t = 0; t < n;) {
        const uint8_t len = choice[t * 8 + size_t(w.Count % 8)];
        if (len) {
            w.Match(f.Position[t], len);
            t += len;
        } else {
            w.Literal(text[t++]);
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
