// Issue archives written byte by byte from the format's description (docs/issue-format.md),
// without the store's own writer or packer, so that the reader and cpz are checked against
// the format rather than against themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archive_bytes {

using Bytes = std::vector<uint8_t>;

inline void Word(Bytes& out, uint16_t w)
{
    out.push_back(uint8_t(w & 0xFF));
    out.push_back(uint8_t(w >> 8));
}

// A text as stored: every byte minus the key.
inline Bytes Keyed(const std::string& text, uint8_t key)
{
    Bytes b;
    for (char c : text) b.push_back(uint8_t(uint8_t(c) - key));
    return b;
}

// An LZSS stream of literals only: a flag byte 0xFF before every 8 bytes, then one padding
// byte, which the reader reads as its input limit and never decodes.
inline Bytes Literals(const Bytes& plain, uint8_t padding = 0)
{
    Bytes out;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (i % 8 == 0) out.push_back(0xFF);
        out.push_back(plain[i]);
    }
    out.push_back(padding);
    return out;
}

struct Layout { uint16_t Words[7]; };

// Everything the file holds, in the order of the file.
struct Archive {
    int16_t Mode = 1;
    Bytes Body;                          // chunks, pictures, anything before the tables
    std::vector<uint16_t> Keys;          // n + 1 words, section 0 first
    std::vector<uint16_t> Starts;        // n words
    std::vector<uint16_t> Jumps;         // m words
    std::vector<uint16_t> Chunks;        // n + 2 words: offset of chunk 1, then lengths
    std::vector<uint16_t> Pictures;      // K words
    std::vector<uint16_t> Packed;        // n words
    uint16_t Code[2] = {'2', '0'};
    uint16_t Flag = 0, Reserved = 0;
    std::vector<Layout> Layouts;         // R records
};

// Four layout records: the special pages -2, -1, 0 and one record whose first page is the
// last page.
inline std::vector<Layout> FourLayouts(uint16_t lastPage)
{
    return {{{65534, 0, 1, 0, 100, 100, 70}},
            {{65535, 0, 1, 0, 100, 100, 70}},
            {{0, 0, 1, 0, 100, 100, 70}},
            {{lastPage, 2, 1, 0, 100, 100, 32}}};
}

// The file: the body, zeros up to the 2000 bytes of the directory block if needed, the six
// tables, the 8 header words and the layout area ended by its length.
inline Bytes Write(const Archive& a)
{
    Bytes tables;
    for (auto* t : {&a.Keys, &a.Starts, &a.Jumps, &a.Chunks, &a.Pictures, &a.Packed})
        for (uint16_t w : *t) Word(tables, w);
    Word(tables, uint16_t(a.Mode));
    Word(tables, uint16_t(a.Jumps.size()));
    Word(tables, a.Reserved);
    Word(tables, uint16_t(a.Starts.size()));
    Word(tables, a.Code[0]);
    Word(tables, a.Code[1]);
    Word(tables, a.Flag);
    Word(tables, uint16_t(a.Pictures.size()));
    for (const Layout& l : a.Layouts)
        for (uint16_t w : l.Words) Word(tables, w);
    Word(tables, uint16_t(14 * a.Layouts.size() + 2));
    Bytes file = a.Body;
    if (file.size() + tables.size() < 2000) file.resize(2000 - tables.size(), 0);
    file.insert(file.end(), tables.begin(), tables.end());
    return file;
}

// Appends chunks (stored bytes) to the body after what it holds already (the lead) and
// fills the chunk table.
inline void PutChunks(Archive& a, const std::vector<Bytes>& chunks)
{
    a.Chunks.assign(1, uint16_t(a.Body.size()));
    for (const Bytes& c : chunks) {
        a.Chunks.push_back(uint16_t(c.size()));
        a.Body.insert(a.Body.end(), c.begin(), c.end());
    }
}

} // namespace archive_bytes
