// The comparison form of a code page 437 byte for searching the text: letters in
// upper case, the accented vowels as their plain letter, the fixed-width blank as a space.
#pragma once

#include <cstdint>

// Ñ/ñ and Ç/ç keep their own letter (Ñ and Ç), since "año" is no "ano". Bytes that are
// page codes (ì 141, æ 145, Æ 146, ô 147, û 150, ù 151, ÿ 152) are never letters in a
// page and stay as they are, so a search never finds a code by a letter.
uint8_t FoldForSearch(uint8_t c);
