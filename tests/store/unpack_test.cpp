#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/dos.h"
#include "store/pack.h"
#include "store/sections.h"

namespace {

// A hand-written token stream: flag byte, then literals and references.
struct Stream {
    // Flag is the index of the current flag byte rather than a pointer, because Out moves as it
    // grows. Count is the number of tokens so far.
    Bytes Out;
    size_t Flag = 0;
    int Count = 0;
    // Starts a new flag byte before tokens 1, 9, 17 and so on. It must run before Count goes up
    // and before the token's own bytes are added.
    void Open()
    {
        if (Count % 8 == 0) {
            Flag = Out.size();
            Out.push_back(0);
        }
    }
    Stream& Lit(uint8_t c)
    {
        Open();
        // Sets the token's bit: the third token has Count 2 and adds 4 to the flag byte.
        Out[Flag] = uint8_t(Out[Flag] | 1 << (Count++ % 8));
        Out.push_back(c);
        return *this;
    }
    // Leaves the flag bit at 0 and packs 12 bits of position with 4 bits of length. Ref(4078, 7)
    // has position FEE and gives the bytes EE and F4. Length must be 3 to 18, or it spills into
    // the position bits.
    Stream& Ref(unsigned position, unsigned length)
    {
        Open();
        ++Count;
        Out.push_back(uint8_t(position & 0xFF));
        Out.push_back(uint8_t(((position >> 4) & 0xF0) | (length - 3)));
        return *this;
    }
};

std::string Unpacked(const Bytes& chunk)
{
    Bytes out;
    EXPECT_TRUE(UnpackChunk(chunk, out, SectionBufferSize));
    return std::string(out.begin(), out.end());
}

// Every length nibble: n copies n + 3 bytes, from 0 (three) to 15 (eighteen).
TEST(Unpack, LengthNibblesGiveThreeToEighteen)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRST";
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
        Stream s;
        for (char c : letters) s.Lit(uint8_t(c));
        // 4078 is where the first letter went. With 20 letters even the longest copy, 18, reads
        // only literals and does not overlap its own output.
        s.Ref(4078, nibble + 3);
        EXPECT_EQ(s.Out.back() & 0x0F, int(nibble));
        s.Out.push_back(0);
        EXPECT_EQ(Unpacked(s.Out), letters + letters.substr(0, nibble + 3)) << "nibble " << nibble;
    }
}

TEST(Unpack, ReferencesReachBackAcrossTheRingStart)
{
    // 20 literals fill ring 4078..4095 and wrap to 0, 1; a reference at 4090 reads across.
    Stream s;
    const std::string text = "abcdefghijklmnopqrst";
    for (char c : text) s.Lit(uint8_t(c));
    s.Ref(4090, 6);     // "mnopqr" at 4090..4095
    // The first copy went to ring 2 to 7, so 0 and 1 still hold "st".
    s.Ref(4094, 4);     // "qr" then "st" from ring 0 and 1
    s.Out.push_back(0);
    EXPECT_EQ(Unpacked(s.Out), text + "mnopqr" + "qrst");
}

TEST(Unpack, OverlappingReferenceRepeatsTheLastBytes)
{
    Stream s;
    // Only two bytes exist when the copy of seven starts, so it goes on to read bytes it has just
    // written. Copying the block in one go would break this.
    s.Lit('x').Lit('y').Ref(4078, 7).Out.push_back(0);
    EXPECT_EQ(Unpacked(s.Out), "xyxyxyxyx");
}

TEST(Unpack, TheLastByteIsNeverDecoded)
{
    Stream s;
    s.Lit('a').Lit('b');
    Bytes withPad = s.Out;
    withPad.push_back('c');              // the padding byte
    EXPECT_EQ(Unpacked(withPad), "ab");
    EXPECT_EQ(Unpacked(s.Out), "a");     // without padding the last literal is lost
    EXPECT_EQ(Unpacked(Bytes()), "");
}

// The input limit: decoding ends right after reading the limit's last byte, which is not
// used, and nothing after it is read (the bytes after the stream would give more output).
TEST(Unpack, InputEndsAtTheLimitInBothModes)
{
    Stream s;
    s.Lit('a').Lit('b').Ref(4078, 3).Lit('c');
    s.Out.push_back('p');                        // padding
    const size_t streamLength = s.Out.size();
    s.Out.push_back(0xFF);
    s.Out.insert(s.Out.end(), 8, 'X');
    // Indexed by the limit. At 5 the reference's second byte is the last one read, so nothing is
    // copied; at 6 it is complete and adds "aba"; at 7 the padding is last and "c" counts.
    const std::string expected[] = {"", "", "", "a", "ab", "ab", "ababa", "ababac", "ababac"};
    ASSERT_EQ(streamLength, 7u);

    char pattern[] = "/tmp/unpacklimitXXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::ofstream(dir + "/chunk", std::ios::binary).write(reinterpret_cast<const char*>(s.Out.data()), std::streamsize(s.Out.size()));
    SetDosRoot(dir);
    for (uint32_t limit = 0; limit <= 8; ++limit) {
        for (UnpackMode mode : {UnpackMode::Memory, UnpackMode::Stream}) {
            UnpackSource source;
            source.Mode = mode;
            source.Input = s.Out.data();
            uint16_t error = 0;
            // Opened again for each limit, so every run reads from the start of the file.
            if (mode == UnpackMode::Stream) source.Handle = DosOpen("chunk", DosAccess::Read, &error);
            char out[64] = {};
            // Starts as true to prove that Unpack clears it.
            bool overflow = true;
            const uint32_t n = Unpack(limit, reinterpret_cast<uint8_t*>(out), sizeof out, source, &overflow);
            if (mode == UnpackMode::Stream) DosClose(source.Handle, &error);
            EXPECT_FALSE(overflow);
            EXPECT_EQ(std::string(out, n), expected[limit]) << "limit " << limit << (mode == UnpackMode::Stream ? " stream" : " memory");
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(Unpack, OutputBeyondTheCapacityIsRefused)
{
    Stream s;
    // Ten copies of 18 bytes make 180. A capacity of 100 is filled to the last byte and then
    // refused, while exactly 180 is accepted.
    for (int i = 0; i < 10; ++i) s.Ref(0, 18);
    s.Out.push_back(0);
    Bytes out;
    EXPECT_FALSE(UnpackChunk(s.Out, out, 100));
    EXPECT_EQ(out.size(), 100u);
    EXPECT_TRUE(UnpackChunk(s.Out, out, 180));
}

TEST(Unpack, StreamModeReadsBlocksFromAStartPosition)
{
    // The fixed seed gives the same text on every run.
    std::mt19937 random(7);
    Bytes text;
    for (int i = 0; i < 6000; ++i) text.push_back(uint8_t("abcde fgh"[random() % 9]));
    const Bytes packed = PackOptimal(text);
    ASSERT_GT(packed.size(), 2048u);     // several blocks
    char pattern[] = "/tmp/unpacktestXXXXXX";
    const std::string dir = mkdtemp(pattern);
    // The packed data starts at 333, after filler bytes, so ignoring Start would decode the filler
    // and change the output.
    Bytes file(333 + packed.size(), 0xEE);
    std::copy(packed.begin(), packed.end(), file.begin() + 333);
    std::ofstream(dir + "/pic", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    SetDosRoot(dir);
    uint16_t error = 0;
    const int handle = DosOpen("pic", DosAccess::Read, &error);
    ASSERT_EQ(error, 0);
    UnpackSource source;
    source.Mode = UnpackMode::Stream;
    source.Handle = handle;
    source.Start = 333;
    Bytes out(70000);
    bool overflow = true;
    const uint32_t n = Unpack(uint32_t(packed.size()), out.data(), uint32_t(out.size()), source, &overflow);
    DosClose(handle, &error);
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(overflow);
    out.resize(n);
    EXPECT_EQ(out, text);
}

// The decoder as the format defines it: a 4096-byte ring that starts as spaces up to
// RingStart and zeros after it, one byte at a time; the byte that reaches the limit and
// everything after it is not decoded, and output past the capacity is refused.
struct RingResult { Bytes Out; bool Overflow = false; };
RingResult RingDecode(const Bytes& in, uint32_t limit, uint32_t capacity)
{
    RingResult r;
    uint8_t ring[RingSize];
    for (int i = 0; i < RingSize; ++i) ring[i] = i < RingStart ? ' ' : 0;
    const size_t usable = std::min<size_t>(in.size(), limit == 0 ? 0 : limit - 1);
    size_t at = 0;
    unsigned w = RingStart;
    auto put = [&](uint8_t c) {
        if (r.Out.size() >= capacity) return !(r.Overflow = true);
        r.Out.push_back(c);
        ring[w] = c;
        w = (w + 1) & (RingSize - 1);
        return true;
    };
    for (unsigned flags = 0;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (at >= usable) break;
            flags = in[at++] | 0xFF00u;
        }
        if (flags & 1) {
            if (at >= usable || !put(in[at++])) break;
        } else {
            if (at + 2 > usable) break;
            const unsigned position = in[at] | ((in[at + 1] & 0xF0u) << 4), length = (in[at + 1] & 0x0Fu) + 3;
            at += 2;
            bool full = false;
            for (unsigned k = 0; k < length && !full; ++k) full = !put(ring[(position + k) & (RingSize - 1)]);
            if (full) break;
        }
    }
    return r;
}

// Random token streams: references anywhere in the ring (before the first byte written,
// overlapping the bytes being written, a whole ring back), runs of literals, every input
// limit around the stream's end and capacities that cut a reference; from memory and from
// a file read in blocks from a start position, the output is the ring decoder's.
TEST(Unpack, GivesTheRingDecodersBytesOnRandomStreams)
{
    std::mt19937 random(23);
    char pattern[] = "/tmp/unpackringXXXXXX";
    const std::string dir = mkdtemp(pattern);
    SetDosRoot(dir);
    for (int round = 0; round < 300; ++round) {
        Stream s;
        const int tokens = int(random() % (round < 100 ? 40 : 3000));
        unsigned written = 0;
        for (int t = 0; t < tokens; ++t) {
            const unsigned kind = random() % 10;
            if (kind < 4 || (kind == 9 && random() % 2)) {
                s.Lit(uint8_t(random() % 4 == 0 ? 'a' + random() % 3 : random()));
                ++written;
                continue;
            }
            const unsigned length = 3 + random() % 16;
            const unsigned here = (RingStart + written) & (RingSize - 1);
            unsigned position;
            switch (kind) {
            case 4: position = (here - 1 - random() % 4) & (RingSize - 1); break;   // overlapping
            case 5: position = here; break;                                         // a whole ring back
            case 6: position = (RingStart - 20 + random() % 40) & (RingSize - 1); break;
            default: position = random() % RingSize; break;
            }
            s.Ref(position, length);
            written += length;
        }
        s.Out.push_back(uint8_t(random()));   // padding
        const uint32_t size = uint32_t(s.Out.size());
        const uint32_t limits[] = {size, size + 1, size + 5, uint32_t(random() % (size + 1)), 0, 1};
        const uint32_t capacities[] = {uint32_t(written + 20), uint32_t(random() % (written + 1)), 0};
        const int32_t start = int32_t(random() % 3000);
        Bytes file(size_t(start), 0xEE);
        file.insert(file.end(), s.Out.begin(), s.Out.end());
        std::ofstream(dir + "/chunk", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        for (uint32_t limit : limits)
            for (uint32_t capacity : capacities) {
                const RingResult want = RingDecode(s.Out, limit, capacity);
                for (UnpackMode mode : {UnpackMode::Memory, UnpackMode::Stream}) {
                    // Memory mode never reads past the stream: at most its own bytes are given.
                    const uint32_t used = mode == UnpackMode::Memory ? std::min(limit, size) : limit;
                    UnpackSource source;
                    source.Mode = mode;
                    source.Input = s.Out.data();
                    source.Start = start;
                    uint16_t error = 0;
                    if (mode == UnpackMode::Stream) source.Handle = DosOpen("chunk", DosAccess::Read, &error);
                    Bytes out(capacity + 1, 0x5A);
                    bool overflow = false;
                    const uint32_t n = Unpack(used, out.data(), capacity, source, &overflow);
                    if (mode == UnpackMode::Stream) DosClose(source.Handle, &error);
                    const std::string what = "round " + std::to_string(round) + " limit " + std::to_string(limit) +
                                             " capacity " + std::to_string(capacity) +
                                             (mode == UnpackMode::Stream ? " stream" : " memory");
                    ASSERT_EQ(Bytes(out.begin(), out.begin() + n), want.Out) << what;
                    ASSERT_EQ(overflow, want.Overflow) << what;
                    ASSERT_EQ(out[capacity], 0x5A) << what << ": written past the capacity";
                }
            }
    }
    std::filesystem::remove_all(dir);
}

} // namespace
