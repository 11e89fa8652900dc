#include "store/pack.h"

#include <algorithm>

#include "store/sections.h"

namespace {

constexpr int MinMatch = 3, MaxMatch = 18;

// Longest match for every position of the text, against the ring as the decoder sees it:
// 4078 spaces before the text, matches at most 4096 bytes back.
struct MatchFinder {
    Bytes S;
    std::vector<int> Head, Prev;
    std::vector<uint8_t> Length;
    std::vector<uint16_t> Position;

    static int Hash(const uint8_t* p) { return (p[0] << 8 ^ p[1] << 4 ^ p[2]) & 0xFFFF; }

    explicit MatchFinder(const Bytes& text)
        : S(RingStart, ' '), Head(0x10000, -1)
    {
        S.insert(S.end(), text.begin(), text.end());
        const int n = int(S.size());
        Prev.assign(size_t(n), -1);
        Length.assign(text.size(), 0);
        Position.assign(text.size(), 0);
        auto insert = [&](int i) {
            if (i + MinMatch > n) return;
            const int h = Hash(&S[size_t(i)]);
            Prev[size_t(i)] = Head[size_t(h)];
            Head[size_t(h)] = i;
        };
        for (int i = 0; i < RingStart; ++i) insert(i);
        for (int b = RingStart; b < n; ++b) {
            const int limit = std::min(MaxMatch, n - b);
            int best = 0, bestAt = 0;
            if (limit >= MinMatch) {
                for (int a = Head[size_t(Hash(&S[size_t(b)]))]; a >= 0 && b - a <= RingSize; a = Prev[size_t(a)]) {
                    int k = 0;
                    while (k < limit && S[size_t(a + k)] == S[size_t(b + k)]) ++k;
                    if (k > best) {
                        best = k;
                        bestAt = a;
                        if (k == limit) break;
                    }
                }
            }
            if (best >= MinMatch) {
                Length[size_t(b - RingStart)] = uint8_t(best);
                Position[size_t(b - RingStart)] = uint16_t(bestAt & (RingSize - 1));
            }
            insert(b);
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
    // already used; a token that opens a group also pays for its flag byte.
    MatchFinder f(text);
    const size_t n = text.size();
    std::vector<uint32_t> cost((n + 1) * 8, 0);
    std::vector<uint8_t> choice((n + 1) * 8, 0);   // 0 literal, else match length
    for (size_t t = n; t-- > 0;) {
        for (int g = 0; g < 8; ++g) {
            const uint32_t flag = g == 0 ? 1 : 0;
            const int next = (g + 1) % 8;
            uint32_t best = flag + 1 + cost[(t + 1) * 8 + size_t(next)];
            uint8_t pick = 0;
            for (int len = MinMatch; len <= f.Length[t]; ++len) {
                const uint32_t c = flag + 2 + cost[(t + size_t(len)) * 8 + size_t(next)];
                if (c < best) {
                    best = c;
                    pick = uint8_t(len);
                }
            }
            cost[t * 8 + size_t(g)] = best;
            choice[t * 8 + size_t(g)] = pick;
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
