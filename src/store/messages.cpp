#include "store/messages.h"

#include <bitset>

#include "base/state.h"
#include "platform/dos.h"
#include "store/directory.h"
#include "store/sections.h"

int16_t FixedMessageCount = 0;
int16_t ListFirst = 0, ListLast = 0;
uint8_t MessageBuffer[MessageBufferSize + 2];
uint16_t MessageStart[MessageTableSize + 2];

namespace {

constexpr size_t MaxText = 255;

void Append(std::string& text, const std::string& more)
{
    if (text.size() < MaxText) text += more.substr(0, MaxText - text.size());
}

// Reads an include's number; false when the text is not a decimal number.
bool ParseNumber(const std::string& digits, int16_t& value)
{
    if (digits.empty()) return false;
    long v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > 32767) return false;
    }
    value = int16_t(v);
    return true;
}

// The messages being expanded (an include of one of them is a cycle) and the bytes left to
// read: a catalogue whose includes fan out (each message including the next twice) would
// otherwise take time that doubles with every level.
struct Expanding {
    std::bitset<MessageTableSize + 2> Open;
    int Budget = 16 * MessageBufferSize;
};

std::string SectionString(int16_t k)
{
    std::string text;
    if (StringTableStart == 0 || k - FixedMessageCount > SectionStringCount) return text;
    for (uint32_t i = MessageStart[k + 1]; i < SectionLength && text.size() < MaxText; ++i) {
        const uint8_t c = SectionByte(uint16_t(i));
        if (c == 13 || c == 26 || c == 0x0B) break;   // 0x0B: the end of the section's text
        text += char(c);
    }
    return text;
}

std::string Expand(int16_t k, Expanding& expanding)
{
    if (k <= 0) return "";
    if (k > FixedMessageCount) return SectionString(k);
    expanding.Open.set(size_t(k));
    std::string text;
    int i = MessageStart[k];
    while (i <= MessageBufferSize && --expanding.Budget > 0) {
        const uint8_t c = MessageBuffer[i];
        if (c == 13 || c == 0) break;   // a line without CR runs on into the next line
        if (c != 2) {
            if (text.size() < MaxText) text += char(c);
            ++i;
            continue;
        }
        // Include: 2, a decimal number, a full stop.
        ++i;
        std::string digits;
        while (i <= MessageBufferSize && --expanding.Budget > 0) {
            digits += char(MessageBuffer[i++]);
            if (i > MessageBufferSize || MessageBuffer[i] == '.') break;
            if (MessageBuffer[i] == 13 || MessageBuffer[i] == 0) break;
        }
        if (i <= MessageBufferSize && MessageBuffer[i] == '.') ++i;
        int16_t v = 0;
        if (!ParseNumber(digits, v)) continue;      // not a number: nothing
        if (v == k) {
            text.clear();                             // a message that includes itself
            break;
        }
        if (v <= MessageTableSize && expanding.Open.test(size_t(v))) continue;   // a cycle ends here
        // Once the text holds its 255 characters an include adds nothing: it is not expanded.
        if (text.size() < MaxText) Append(text, Expand(v, expanding));
    }
    expanding.Open.reset(size_t(k));
    return text;
}

} // namespace

bool IndexCatalogue(const uint8_t* decoded, int count)
{
    for (int i = 1; i <= MessageBufferSize + 1; ++i)
        MessageBuffer[i] = i <= count ? decoded[i - 1] : 0;
    MessageBuffer[0] = 0;
    ListFirst = ListLast = 0;
    MessageStart[1] = 1;
    int k = 2;
    for (int i = 1; i <= MessageBufferSize && MessageBuffer[i] != 26; ++i) {
        if (MessageBuffer[i] != 10) continue;
        if (k > MessageTableSize) {
            FixedMessageCount = 0;
            return false;
        }
        MessageStart[k] = uint16_t(i + 1);
        if (MessageBuffer[i + 1] == 0xD0) ListFirst = int16_t(k + 1);
        if (MessageBuffer[i + 1] == 0xD1) ListLast = int16_t(k - 1);
        ++k;
    }
    FixedMessageCount = int16_t(k - 1);
    return true;
}

void LoadMessageCatalogue()
{
    LoadPage(MessageChunkPage);
    uint8_t decoded[MessageBufferSize];
    for (int i = 0; i < MessageBufferSize; ++i) decoded[i] = uint8_t(SectionBuffer[i] + IssueDirectory.SectionKey[0]);
    if (!IndexCatalogue(decoded, MessageBufferSize)) RunTimeError(ErrDiskRead, PlaceCatalogue);
}

std::string GetMessage(int16_t k)
{
    Expanding expanding;
    return Expand(k, expanding);
}

void ResetMessages()
{
    FixedMessageCount = 0;
    ListFirst = ListLast = 0;
    for (uint8_t& b : MessageBuffer) b = 0;
    for (uint16_t& s : MessageStart) s = 0;
}

std::string SettingsFileName()
{
    const std::string name = GetMessage(79);
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos || name.find("..") != std::string::npos)
        return "";
    return SettingsDir + name;
}

std::string SettingsSourceName(const std::string& file)
{
    if (file == GetMessage(79) && SettingsFileName().empty())
        return "";
    if (SettingsDir != ProgramDir && DosFileExists(SettingsDir + file))
        return SettingsDir + file;
    return ProgramDir + file;
}
