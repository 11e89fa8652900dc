// Small issue archives made by the tests with the store's own writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/pack.h"

// Text is what a reader should get back; MakeArchive applies the key and the packing, and both
// only as far as the issue's mode allows.
struct FixtureSection {
    Bytes Text;            // decoded bytes
    int16_t Start = 0;
    uint8_t Key = 0;
    bool Packed = true;
};

// Records must be at least 4 for LastPage to be written, since the first three records are fixed
// at pages -2, -1 and 0.
struct FixtureIssue {
    int16_t Mode = 1;
    Bytes Catalogue;       // decoded
    std::vector<FixtureSection> Sections;
    int Records = 4;       // layout records: -2, -1, 0, then pages 1, 2, ...
    uint16_t LastPage = 1;
    std::string Code = "20";   // two characters
};

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The archive's bytes; in mode 0 the loose files are returned as (name, bytes).
inline Bytes MakeArchive(const FixtureIssue& f, std::vector<std::pair<std::string, Bytes>>* loose = nullptr)
{
    DirectoryImage image;
    IssueDirectoryRecord& d = image.Dir;
    DirectoryRawWords& raw = image.Raw;
    const int n = int(f.Sections.size());
    d.SectionCount = int16_t(n);
    d.ArchiveMode = f.Mode;
    Bytes archive;
    auto add = [&](int k, const Bytes& text, uint8_t key, bool packed) {
        Bytes plain(text.size());
        // The key is taken off before packing, modulo 256, so a reader unpacks first and then adds
        // it: 'A' (65) with key 9 is stored as 56.
        for (size_t i = 0; i < text.size(); ++i) plain[i] = uint8_t(text[i] - key);
        const Bytes stored = packed ? PackOptimal(plain) : plain;
        // Chunk k's length sits in entry k + 1. It is a 16-bit word, so a stored chunk has to stay
        // below 65536 bytes.
        d.ChunkTable[k + 1] = uint16_t(stored.size());
        archive.insert(archive.end(), stored.begin(), stored.end());
        if (loose && f.Mode == 0)
            loose->emplace_back(k == n + 1 ? "tx" + f.Code : f.Code + "-" + std::to_string(k), plain);
    };
    for (int k = 1; k <= n; ++k) {
        const FixtureSection& s = f.Sections[size_t(k - 1)];
        // Key and packed flag are recorded as given in every mode, though the text is keyed only
        // in mode 1 and left unpacked in mode 0.
        raw.KeyWords[k] = s.Key;
        raw.SectionStartWords[k - 1] = uint16_t(s.Start);
        raw.PackedWords[k - 1] = s.Packed ? 1 : 0;
        add(k, s.Text, f.Mode == 1 ? s.Key : 0, s.Packed && f.Mode != 0);
    }
    // The catalogue is the chunk after the last section and never has a key.
    add(n + 1, f.Catalogue, 0, f.Mode != 0);
    raw.CodeWords[0] = uint8_t(f.Code[0]);
    raw.CodeWords[1] = uint8_t(f.Code[1]);
    int w = 0;
    for (int r = 0; r < f.Records; ++r) {
        // Five records with LastPage 3 start at -2, -1, 0, 1 and 3; negative pages are stored as
        // 16-bit two's complement, -2 as 0xFFFE.
        const uint16_t first = r < 3 ? uint16_t(r - 2) : uint16_t(r == f.Records - 1 ? f.LastPage : r - 2);
        const uint16_t fields[7] = {first, 2, 0, 0, 100, 100, 32};
        for (uint16_t v : fields) raw.LayoutWords[w++] = v;
    }
    // The area ends with its own length in bytes, this word included: 72 for five records.
    raw.LayoutWords[w++] = uint16_t(14 * f.Records + 2);
    raw.LayoutWordCount = w;
    Bytes tail;
    std::string problem;
    BuildDirectoryTail(image, tail, &problem);
    // Padding goes between the chunks and the tail, so chunk offsets from the start hold and the
    // last 2000 bytes always exist.
    if (archive.size() + tail.size() < 2000) archive.resize(2000 - tail.size(), 0);
    archive.insert(archive.end(), tail.begin(), tail.end());
    return archive;
}

// A catalogue of `count` lines "Mensaje k", CR LF each, ended by 26.
inline Bytes NumberedCatalogue(int count)
{
    std::string s;
    for (int k = 1; k <= count; ++k) s += "Mensaje " + std::to_string(k) + "\r\n";
    return Text(s + "\x1A");
}

// Pages "P<k>" each ending with a comment line, then 0x0B.
inline Bytes Pages(const std::string& prefix, int count, const std::string& strings = "")
{
    std::string s;
    for (int k = 1; k <= count; ++k) s += prefix + std::to_string(k) + "\r\n\xDD fin\r\n";
    // The string table follows the last page and still comes before the closing 0x0B.
    if (!strings.empty()) s += "\xC9 tabla\r\n" + strings;
    return Text(s + "\x0B");
}
