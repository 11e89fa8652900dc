// Code page 437 and Unicode: the characters of the virtual PC and the UTF-8 text of its host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Code page 437 byte of a Unicode code point, or 0 when it has none.
uint8_t UnicodeToCp437(uint32_t codePoint);
// Unicode code point of a code page 437 byte.
uint32_t Cp437ToUnicode(uint8_t c);

// One character of UTF-8 text at text[at], advancing at; false (and at past the bad
// bytes) when the text is not well-formed there or at its end.
bool DecodeUtf8(const std::string& text, size_t& at, uint32_t& codePoint);
// Appends a code point of the Basic Multilingual Plane as UTF-8.
void AppendUtf8(std::string& out, uint32_t codePoint);
