// PNG: the image rows (each with filter byte 0) in one zlib stream of deflate's fixed
// codes; matches are looked for only one pixel back and one row up. A screen of at most 256
// colours is written with a palette, its pixels packed as tightly as the count allows.
#include "platform/pngwrite.h"

#include <array>

namespace {

// Collects bits from the low end of Bits and passes on whole bytes, so fewer than 8 bits are
// pending between calls. The value given to Put must have no bits set above its low n, as it is
// or-ed in unmasked.
struct BitWriter {
    std::vector<uint8_t>& Out;
    uint32_t Bits = 0;
    int Count = 0;
    // value's low n bits, first bit first (deflate's order for extra bits and headers)
    void Put(uint32_t value, int n)
    {
        Bits |= value << Count;
        Count += n;
        while (Count >= 8) {
            Out.push_back(uint8_t(Bits));
            Bits >>= 8;
            Count -= 8;
        }
    }
    // a Huffman code of n bits, its top bit first
    void PutCode(uint32_t code, int n)
    {
        uint32_t reversed = 0;
        // Huffman codes go out top bit first while Put sends the low bit first, so the code is
        // mirrored: 0000001 in 7 bits becomes 1000000.
        for (int i = 0; i < n; ++i) reversed |= ((code >> i) & 1) << (n - 1 - i);
        Put(reversed, n);
    }
    void Flush()
    {
        // The last partial byte is filled up with zero bits; the checksum that follows must start
        // on a byte boundary.
        if (Count > 0) Out.push_back(uint8_t(Bits));
        Bits = 0;
        Count = 0;
    }
};

// Deflate's fixed literal/length code.
void PutSymbol(BitWriter& w, int symbol)
{
    if (symbol < 144) w.PutCode(uint32_t(0x30 + symbol), 8);
    else if (symbol < 256) w.PutCode(uint32_t(0x190 + symbol - 144), 9);
    else if (symbol < 280) w.PutCode(uint32_t(symbol - 256), 7);
    else w.PutCode(uint32_t(0xC0 + symbol - 280), 8);
}

// Entry i belongs to symbol 257 + i, and the extra bits say how far above the base the length
// lies. Length 258 has its own entry without extra bits.
constexpr std::array<int, 29> LengthBase = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DistanceBase = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                                              193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097,
                                              6145, 8193, 12289, 16385, 24577};
constexpr int MaxDistance = 32768, MinMatch = 3, MaxMatch = 258;

// Takes the largest base not above each value and sends the rest as extra bits. Length 20 at
// distance 641 gives l = 12, so symbol 269 with 1 in 2 bits, then d = 18 with 641 - 513 = 128 in 8
// bits. The length must be 3 to 258 and the distance 1 to 32768.
void PutMatch(BitWriter& w, int length, int distance)
{
    int l = 28;
    while (LengthBase[size_t(l)] > length) --l;
    PutSymbol(w, 257 + l);
    w.Put(uint32_t(length - LengthBase[size_t(l)]), LengthExtra[size_t(l)]);
    int d = 29;
    while (DistanceBase[size_t(d)] > distance) --d;
    w.PutCode(uint32_t(d), 5);
    w.Put(uint32_t(distance - DistanceBase[size_t(d)]), d < 4 ? 0 : d / 2 - 1);
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data, int left, int stride)
{
    // The zlib header: deflate with a 32 KB window.
    std::vector<uint8_t> out = {0x78, 0x01};
    BitWriter w{out};
    w.Put(1, 1);   // the last block
    w.Put(1, 2);   // fixed codes
    const size_t n = data.size();
    const int distances[2] = {left, stride};
    for (size_t at = 0; at < n;) {
        size_t bestLength = 0;
        int bestDistance = 0;
        for (int d : distances) {
            // A distance may not reach back before the start of the data, nor beyond what deflate
            // can express. On the first row only the left neighbour can match.
            if (d > MaxDistance || size_t(d) > at) continue;
            size_t length = 0;
            // The match may overlap the bytes it produces: 100 equal bytes at distance 1 become
            // one literal and a match of 99.
            while (length < MaxMatch && at + length < n && data[at + length] == data[at + length - size_t(d)])
                ++length;
            // On a tie the first candidate, the pixel to the left, is kept; its shorter distance
            // never takes more bits.
            if (length > bestLength) {
                bestLength = length;
                bestDistance = d;
            }
        }
        if (bestLength >= MinMatch) {
            PutMatch(w, int(bestLength), bestDistance);
            at += bestLength;
        } else {
            PutSymbol(w, data[at++]);
        }
    }
    // Symbol 256 ends the block; a decoder needs it even when the data is empty.
    PutSymbol(w, 256);
    w.Flush();
    // Adler-32 over the uncompressed bytes, stored high byte first as zlib requires, unlike the
    // bit stream before it.
    uint32_t a = 1, b = 0;
    for (uint8_t c : data) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    const uint32_t adler = (b << 16) | a;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(adler >> shift));
    return out;
}

uint32_t Crc(const uint8_t* bytes, size_t n)
{
    // The table for the reflected CRC-32 polynomial is built once, on the first call.
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body)
{
    // The length counts the body alone, while the CRC covers the type and the body, hence the
    // start taken after the length.
    PutBig32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc(out.data() + start, out.size() - start));
}

}  // namespace

// The colours of the picture in the order first met, or none when there are more than 256.
std::vector<uint32_t> PaletteOf(const uint32_t* pixels, size_t n)
{
    std::vector<uint32_t> palette;
    uint32_t last = 0;
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = pixels[i] & 0xFFFFFFu;
        // Screens have long runs of one colour, so a repeat of the last pixel skips the palette
        // search.
        if (any && p == last) continue;
        any = true;
        last = p;
        bool known = false;
        for (uint32_t c : palette) known = known || c == p;
        if (known) continue;
        if (palette.size() == 256) return {};
        palette.push_back(p);
    }
    return palette;
}

std::vector<uint8_t> EncodePng(const uint32_t* pixels, int w, int h)
{
    const size_t count = size_t(w) * size_t(h);
    const std::vector<uint32_t> palette = PaletteOf(pixels, count);
    // PNG allows palette depths of 1, 2, 4 and 8 only, so 5 colours take 4 bits and 17 take 8. An
    // empty palette means RGB with 8 bits a channel.
    const int depth = palette.empty() ? 8 : palette.size() <= 2 ? 1 : palette.size() <= 4 ? 2 : palette.size() <= 16 ? 4 : 8;
    // Each row starts on a new byte: 10 pixels of 1 bit take 2 bytes.
    const int rowBytes = palette.empty() ? 3 * w : (w * depth + 7) / 8;
    const int stride = 1 + rowBytes;
    // The zeros serve as the filter bytes and as the blank ground into which palette indexes are
    // or-ed.
    std::vector<uint8_t> rows(size_t(stride) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = rows.data() + size_t(y) * size_t(stride) + 1;   // after the filter byte 0
        const uint32_t* line = pixels + size_t(y) * size_t(w);
        if (palette.empty()) {
            for (int x = 0; x < w; ++x) {
                row[3 * x] = uint8_t(line[x] >> 16);
                row[3 * x + 1] = uint8_t(line[x] >> 8);
                row[3 * x + 2] = uint8_t(line[x]);
            }
            continue;
        }
        uint32_t lastColour = palette[0];
        uint8_t lastIndex = 0;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = line[x] & 0xFFFFFFu;
            // The index is searched only when the colour changes. The search needs no end test,
            // since PaletteOf took its colours from these same pixels with the same mask.
            if (p != lastColour) {
                lastColour = p;
                lastIndex = 0;
                while (palette[lastIndex] != p) ++lastIndex;
            }
            const int bit = x * depth;
            // The leftmost pixel takes the high bits: at depth 2, pixel 1 is shifted by 8 - 2 - 2
            // = 4.
            row[bit / 8] |= uint8_t(lastIndex << (8 - depth - bit % 8));
        }
    }
    std::vector<uint8_t> header;
    PutBig32(header, uint32_t(w));
    PutBig32(header, uint32_t(h));
    // bit depth, colour type (3 palette, 2 RGB), deflate, no filter choice, no interlace
    header.insert(header.end(), {uint8_t(depth), uint8_t(palette.empty() ? 2 : 3), 0, 0, 0});
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutChunk(png, "IHDR", header);
    if (!palette.empty()) {
        std::vector<uint8_t> plte;
        for (uint32_t c : palette) plte.insert(plte.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        PutChunk(png, "PLTE", plte);
    }
    // The left distance is one whole pixel in RGB, 3 bytes, but one byte in a palette image, where
    // a byte may hold several pixels.
    PutChunk(png, "IDAT", Deflate(rows, palette.empty() ? 3 : 1, stride));
    PutChunk(png, "IEND", {});
    return png;
}

bool WritePng(std::FILE* f, const uint32_t* pixels, int w, int h)
{
    const std::vector<uint8_t> png = EncodePng(pixels, w, h);
    return std::fwrite(png.data(), 1, png.size(), f) == png.size();
}
