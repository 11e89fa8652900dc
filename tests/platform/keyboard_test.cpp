/*
 * Tests the path from text and key names to the codes a DOS program reads. UTF-8 is decoded to
 * Unicode and converted to code page 437, and key names become pairs of character and scan code.
 * Keys enter the buffer through PushKey or come from a script, and leave through ReadKey,
 * DosReadChar or DosFlushAndRead. Polling an empty buffer costs virtual time, while peeking costs
 * none.
 */
#include "platform_fixture.h"

namespace {

using KeyboardTest = PlatformTest;

TEST_F(KeyboardTest, SpanishLettersConvertToCodePage437)
{
    struct Row { const char* Utf8; uint8_t Cp437; };
    // The last row has no place in code page 437 and converts to 0, so the way back is not tried
    // for it.
    const Row rows[] = {
        {"á", 0xA0}, {"é", 0x82}, {"í", 0xA1}, {"ó", 0xA2}, {"ú", 0xA3}, {"ñ", 0xA4},
        {"Ñ", 0xA5}, {"ü", 0x81}, {"¿", 0xA8}, {"¡", 0xAD}, {"É", 0x90}, {"º", 0xA7},
        {"a", 'a'}, {"~", '~'}, {"█", 0xDB}, {"€", 0},
    };
    for (const Row& r : rows) {
        std::string s = r.Utf8;
        size_t at = 0;
        uint32_t u = 0;
        ASSERT_TRUE(DecodeUtf8(s, at, u)) << r.Utf8;
        // Decoding moves the position past the whole character, whatever its number of bytes.
        EXPECT_EQ(at, s.size());
        EXPECT_EQ(UnicodeToCp437(u), r.Cp437) << r.Utf8;
        if (r.Cp437) {
            EXPECT_EQ(Cp437ToUnicode(r.Cp437), u) << r.Utf8;
        }
    }
}

TEST_F(KeyboardTest, CodePage437TableRoundTrips)
{
    // Starts at 1 because 0 is the answer for no match. Two codes sharing one Unicode character
    // would fail here, as only one of them could come back.
    for (int c = 1; c < 256; ++c) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(c))), c) << c;
}

TEST_F(KeyboardTest, BadUtf8IsRefused)
{
    // A lead byte with nothing after it, a three-byte character without its last byte, a byte that
    // UTF-8 does not use, and a lead byte followed by an ordinary character.
    for (std::string bad : {std::string("\xC3"), std::string("\xE2\x82"), std::string("\xFF"), std::string("\xC3(")}) {
        size_t at = 0;
        uint32_t u;
        EXPECT_FALSE(DecodeUtf8(bad, at, u));
        // The position moves on even after a failure, so a loop over the text cannot get stuck on
        // a bad byte.
        EXPECT_GT(at, 0u);
    }
}

TEST_F(KeyboardTest, ScriptKeyNamesGiveTheBiosCodes)
{
    struct Row { const char* Name; uint8_t Char, Scan; };
    // Keys without a character have 0 and only a scan code. Names such as esc ignore case, but a
    // single letter keeps it. Ctrl with a letter gives its place in the alphabet, so Ctrl+a is 1,
    // and ñ has no scan code.
    const Row rows[] = {
        {"Enter", 13, 0x1C}, {"Esc", 27, 0x01}, {"Backspace", 8, 0x0E}, {"Tab", 9, 0x0F},
        {"Space", 32, 0x39}, {"F1", 0, 0x3B}, {"F10", 0, 0x44}, {"F11", 0, 0x85}, {"F12", 0, 0x86},
        {"Shift+F2", 0, 0x55}, {"Ctrl+F2", 0, 0x5F}, {"Alt+F2", 0, 0x69}, {"PgDn", 0, 0x51},
        {"PgUp", 0, 0x49}, {"Up", 0, 0x48}, {"Down", 0, 0x50}, {"Left", 0, 0x4B},
        {"Right", 0, 0x4D}, {"Home", 0, 0x47}, {"End", 0, 0x4F}, {"Ins", 0, 0x52},
        {"Del", 0, 0x53}, {"Ctrl+PgDn", 0, 0x76}, {"Shift+Tab", 0, 0x0F}, {"esc", 27, 0x01},
        {"a", 'a', 0x1E}, {"A", 'A', 0x1E}, {"U", 'U', 0x16}, {"5", '5', 0x06}, {"z", 'z', 0x2C},
        {"/", '/', 0x35}, {"+", '+', 0x0D}, {"ñ", 0xA4, 0}, {"Ctrl+a", 1, 0x1E},
        {"Alt+x", 0, 0x2D}, {"Shift+q", 'Q', 0x10}, {"Alt+1", 0, 0x78},
    };
    for (const Row& r : rows) {
        // The odd start values reveal a field that KeyFromName fails to fill in.
        KeyStroke k{99, 99};
        ASSERT_TRUE(KeyFromName(r.Name, k)) << r.Name;
        EXPECT_EQ(k.Char, r.Char) << r.Name;
        EXPECT_EQ(k.Scan, r.Scan) << r.Name;
    }
    KeyStroke k;
    // Shift works on letters but is refused on a digit, and a modifier needs a key after it.
    for (const char* bad : {"", "F13", "Enterr", "ab", "Ctrl+", "Meta+a", "Shift+5"})
        EXPECT_FALSE(KeyFromName(bad, k)) << bad;
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeys)
{
    for (int i = 0; i < 20; ++i) PushKey({uint8_t('a' + i), 0});
    EXPECT_EQ(KeysInBuffer(), KeyBufferSize);
    std::string read;
    while (KeyWaiting()) read += char(ReadKey());
    // The fifteenth letter is o: when the buffer is full the new keys are lost, not the old ones.
    EXPECT_EQ(read, "abcdefghijklmno");
}

TEST_F(KeyboardTest, PeekDoesNotConsumeOrCostTime)
{
    PushKey({0, ScanPgDn});
    KeyStroke k;
    double before = VirtualSeconds();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(BiosPeekKey(k));
        EXPECT_EQ(k.Scan, ScanPgDn);
    }
    // Compared exactly, because peeking must not add even a rounding error to the clock.
    EXPECT_EQ(VirtualSeconds(), before);
    EXPECT_EQ(KeysInBuffer(), 1);
    ClearKeyBuffer();
    EXPECT_FALSE(BiosPeekKey(k));
}

TEST_F(KeyboardTest, ExtendedKeysReadAsZeroThenScan)
{
    PushKey({0, ScanF2});
    PushKey({'x', 0x2D});
    // A key with character 0 takes two reads, and its scan code stays pending in between. Either
    // read function may fetch it, here DosReadChar after ReadKey. For x only the character is
    // delivered.
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_TRUE(KeyReadPending());
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(DosReadChar(), ScanF2);
    EXPECT_EQ(DosReadChar(), 'x');
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, FlushAndReadDropsTypeAhead)
{
    PushKey({'a', 0x1E});
    PushKey({'b', 0x30});
    std::vector<ScriptCommand> script;
    std::string error;
    ASSERT_TRUE(ParseScript("key c\n", "t", script, error));
    // Provides a key for the read that follows the flush; a and b were typed ahead and are
    // dropped.
    StartScript(script, Dir.string());
    EXPECT_EQ(DosFlushAndRead(), 'c');
}

TEST_F(KeyboardTest, IdlePollsCostHalfAMillisecond)
{
    double before = VirtualSeconds();
    // The buffer is empty, so each call is charged. This lets virtual time pass in a program that
    // only waits for a key.
    for (int i = 0; i < 10; ++i) KeyWaiting();
    EXPECT_NEAR(VirtualSeconds() - before, 10 * IdlePollCost, 1e-12);
}

}  // namespace
