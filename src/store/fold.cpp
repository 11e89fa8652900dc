#include "store/fold.h"

#include <array>

namespace {

constexpr uint8_t FixedBlank = 0xDB;

constexpr std::array<uint8_t, 256> MakeFoldTable()
{
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
    struct Pair {
        uint8_t From, To;
    };
    constexpr Pair pairs[] = {
        {0xA0, 'A'}, {0x85, 'A'}, {0x83, 'A'}, {0x84, 'A'}, {0x8E, 'A'}, {0x86, 'A'}, {0x8F, 'A'},   // á à â ä Ä å Å
        {0x82, 'E'}, {0x90, 'E'}, {0x8A, 'E'}, {0x88, 'E'}, {0x89, 'E'},                             // é É è ê ë
        {0xA1, 'I'}, {0x8B, 'I'}, {0x8C, 'I'},                                                       // í ï î
        {0xA2, 'O'}, {0x95, 'O'}, {0x94, 'O'}, {0x99, 'O'},                                          // ó ò ö Ö
        {0xA3, 'U'}, {0x81, 'U'}, {0x9A, 'U'},                                                       // ú ü Ü
        {0xA4, 0xA5}, {0x87, 0x80},                                                                  // ñ to Ñ, ç to Ç
        {FixedBlank, ' '},
    };
    for (const Pair& p : pairs)
        t[p.From] = p.To;
    return t;
}

constexpr std::array<uint8_t, 256> FoldTable = MakeFoldTable();

}  // namespace

uint8_t FoldForSearch(uint8_t c)
{
    return FoldTable[c];
}
