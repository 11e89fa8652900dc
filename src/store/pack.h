// Writing the issue format: the LZSS packer and the directory block, the counterparts of
// the readers in sections.h and directory.h (used by the cpz toolchain and by tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/directory.h"

using Bytes = std::vector<uint8_t>;

// A packed stream for the section reader: tokens and one padding byte at the end, which
// the reader reads but never decodes. Optimal parse: no other token stream for this
// decoder is shorter.
Bytes PackOptimal(const Bytes& text, uint8_t padding = 0);
// The classic greedy parse (longest match at each step), for comparison.
Bytes PackGreedy(const Bytes& text, uint8_t padding = 0);
// Unpacks a whole chunk as the section reader does; false if the output would pass
// `capacity` bytes.
bool UnpackChunk(const Bytes& chunk, Bytes& out, uint32_t capacity);

// Everything a directory block is built from, raw words included.
struct DirectoryImage {
    IssueDirectoryRecord Dir;          // counts, code, mode, tables
    DirectoryRawWords Raw;             // key words, start words, packed words, layout words
};
// The directory's bytes as they end the archive: tables, header and layout area (without
// the padding in front). False with a description when a limit is passed.
bool BuildDirectoryTail(const DirectoryImage& image, Bytes& out, std::string* problem);

void PutWord(Bytes& out, uint16_t w);
