// The BIOS type-ahead buffer and the key reads of the text library and of DOS.
#include "platform/keyboard.h"
#include "platform/hostpoll.h"
#include "platform/idle.h"


#include <cctype>
#include <cstring>
#include <string>

namespace {

KeyStroke Buffer[KeyBufferSize];
// Head is the slot of the oldest key and Count the number held, so the next free slot is Head +
// Count, wrapped. With Head in the last slot and Count 2, the newer key lies in slot 0.
int Head = 0, Count = 0;
// The scan code of an extended key whose 0 has been read; the next read gives it.
uint8_t PendingScan = 0;
// A flag of its own, because a scan code of 0 can be pending too.
bool ScanPending = false;

// US keyboard: scan code of each printable ASCII character (0x20..0x7E).
constexpr uint8_t AsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,
};

// The named keys: the BIOS (character, scan) plain and with Shift, Ctrl and Alt.
// A zero pair means the BIOS gives nothing for that combination.
struct NamedKey {
    const char* Name;
    KeyStroke Plain, Shift, Ctrl, Alt;
};
constexpr NamedKey NamedKeys[] = {
    {"Esc", {27, 0x01}, {27, 0x01}, {27, 0x01}, {0, 0x01}},
    {"Enter", {13, 0x1C}, {13, 0x1C}, {10, 0x1C}, {0, 0x1C}},
    {"Backspace", {8, 0x0E}, {8, 0x0E}, {127, 0x0E}, {0, 0x0E}},
    {"Tab", {9, 0x0F}, {0, 0x0F}, {0, 0x94}, {0, 0xA5}},
    {"Space", {32, 0x39}, {32, 0x39}, {32, 0x39}, {32, 0x39}},
    {"Up", {0, 0x48}, {0, 0x48}, {0, 0x8D}, {0, 0x98}},
    {"Down", {0, 0x50}, {0, 0x50}, {0, 0x91}, {0, 0xA0}},
    {"Left", {0, 0x4B}, {0, 0x4B}, {0, 0x73}, {0, 0x9B}},
    {"Right", {0, 0x4D}, {0, 0x4D}, {0, 0x74}, {0, 0x9D}},
    {"PgUp", {0, 0x49}, {0, 0x49}, {0, 0x84}, {0, 0x99}},
    {"PgDn", {0, 0x51}, {0, 0x51}, {0, 0x76}, {0, 0xA1}},
    {"Home", {0, 0x47}, {0, 0x47}, {0, 0x77}, {0, 0x97}},
    {"End", {0, 0x4F}, {0, 0x4F}, {0, 0x75}, {0, 0x9F}},
    {"Ins", {0, 0x52}, {0, 0x52}, {0, 0x92}, {0, 0xA2}},
    {"Del", {0, 0x53}, {0, 0x53}, {0, 0x93}, {0, 0xA3}},
    {"F1", {0, 0x3B}, {0, 0x54}, {0, 0x5E}, {0, 0x68}},
    {"F2", {0, 0x3C}, {0, 0x55}, {0, 0x5F}, {0, 0x69}},
    {"F3", {0, 0x3D}, {0, 0x56}, {0, 0x60}, {0, 0x6A}},
    {"F4", {0, 0x3E}, {0, 0x57}, {0, 0x61}, {0, 0x6B}},
    {"F5", {0, 0x3F}, {0, 0x58}, {0, 0x62}, {0, 0x6C}},
    {"F6", {0, 0x40}, {0, 0x59}, {0, 0x63}, {0, 0x6D}},
    {"F7", {0, 0x41}, {0, 0x5A}, {0, 0x64}, {0, 0x6E}},
    {"F8", {0, 0x42}, {0, 0x5B}, {0, 0x65}, {0, 0x6F}},
    {"F9", {0, 0x43}, {0, 0x5C}, {0, 0x66}, {0, 0x70}},
    {"F10", {0, 0x44}, {0, 0x5D}, {0, 0x67}, {0, 0x71}},
    {"F11", {0, 0x85}, {0, 0x87}, {0, 0x89}, {0, 0x8B}},
    {"F12", {0, 0x86}, {0, 0x88}, {0, 0x8A}, {0, 0x8C}},
};

bool SameName(const std::string& a, const char* b)
{
    // Equal lengths first, so the loop never runs past the end of b.
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One UTF-8 character of text; false unless text is exactly one well-formed character.
bool SingleCodePoint(const std::string& text, uint32_t& codePoint)
{
    size_t at = 0;
    if (!DecodeUtf8(text, at, codePoint)) return false;
    return at == text.size();
}

}  // namespace

void PushKey(KeyStroke key)
{
    // A full buffer drops the new key and keeps the older ones.
    if (Count == KeyBufferSize) return;
    Buffer[(Head + Count) % KeyBufferSize] = key;
    ++Count;
}

void PushWheelStep(int steps)
{
    // Only the sign counts: a step of 3 still pushes a single PgUp.
    if (steps != 0) PushKey({0, steps > 0 ? ScanPgUp : ScanPgDn});
}

void ClearKeyBuffer()
{
    Head = Count = 0;
    // Without this, the next read would return the second half of a key taken before the clearing.
    ScanPending = false;
}

int KeysInBuffer() { return Count; }

bool KeyReadPending() { return ScanPending; }

bool KeyWaiting()
{
    // The poll comes before the test because it is what brings keys in and lets time pass; a loop
    // on this function alone therefore makes progress.
    IdlePoll();
    return ScanPending || Count > 0;
}

// An extended key takes two calls: Up gives 0, then 0x48. The first call already removes it from
// the buffer, and its scan code waits in PendingScan, ahead of any buffered key. With nothing
// pending or buffered, the call idles until a key arrives.
uint8_t ReadKey()
{
    if (ScanPending) {
        ScanPending = false;
        return PendingScan;
    }
    while (Count == 0) IdlePoll();
    KeyStroke key = Buffer[Head];
    Head = (Head + 1) % KeyBufferSize;
    --Count;
    if (key.Char == 0) {
        PendingScan = key.Scan;
        ScanPending = true;
    }
    return key.Char;
}

uint8_t DosReadChar() { return ReadKey(); }

uint8_t DosFlushAndRead()
{
    // Keys typed earlier are discarded, so the read waits for a fresh one.
    ClearKeyBuffer();
    return DosReadChar();
}

bool BiosPeekKey(KeyStroke& key)
{
    // Pumps events without an idle poll, so peeking hands over no script input. The key stays in
    // the buffer, and a pending scan code is not reported.
    PumpHostEvents();
    if (Count == 0) return false;
    key = Buffer[Head];
    return true;
}

KeyStroke KeyOfCharacter(uint8_t c)
{
    // 'A' (0x41) reads entry 33 of the table, scan 0x1E. Characters outside the table's range get
    // scan 0.
    if (c >= 0x20 && c < 0x7F) return {c, AsciiScan[c - 0x20]};
    return {c, 0};
}

bool KeyFromName(const std::string& name, KeyStroke& key)
{
    std::string rest = name;
    int modifier = 0;   // 1 Shift, 2 Ctrl, 3 Alt
    // Only one prefix is taken off: Ctrl+Shift+A leaves "Shift+A", which matches no name and is
    // not a single character, so it is refused.
    for (auto [prefix, value] : {std::pair{"Shift+", 1}, {"Ctrl+", 2}, {"Alt+", 3}}) {
        size_t n = std::strlen(prefix);
        if (rest.size() > n && SameName(rest.substr(0, n), prefix)) {
            modifier = value;
            rest = rest.substr(n);
            break;
        }
    }
    // Names are tried before single characters, and a match returns the table's pair for the
    // modifier as it stands.
    for (const NamedKey& k : NamedKeys) {
        if (!SameName(rest, k.Name)) continue;
        key = modifier == 0 ? k.Plain : modifier == 1 ? k.Shift : modifier == 2 ? k.Ctrl : k.Alt;
        return true;
    }
    uint32_t u;
    if (!SingleCodePoint(rest, u)) return false;
    uint8_t c = UnicodeToCp437(u);
    // Refusing codes below 0x20 also keeps the table index below from going negative.
    if (c < 0x20 || c == 0x7F) return false;
    if (modifier == 0) {
        key = KeyOfCharacter(c);
        return true;
    }
    bool letter = std::isalpha(c) != 0;
    // Codes from 0x80 up lie past the end of the table.
    uint8_t scan = c < 0x7F ? AsciiScan[c - 0x20] : 0;
    // Shift is accepted with letters only; a shifted sign is named by itself, as "!". Ctrl+C gives
    // character 3 with scan 0x2E, and Alt+X gives character 0 with scan 0x2D. Alt+1 to Alt+9 give
    // 0x78 to 0x80, and Alt+0 follows with 0x81.
    if (modifier == 1 && letter) key = KeyOfCharacter(uint8_t(std::toupper(c)));
    else if (modifier == 2 && letter) key = {uint8_t(std::toupper(c) - '@'), scan};
    else if (modifier == 3 && letter) key = {0, scan};
    else if (modifier == 3 && std::isdigit(c)) key = {0, uint8_t(c == '0' ? 0x81 : 0x78 + (c - '1'))};
    else return false;
    return true;
}
