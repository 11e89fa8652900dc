#include "store/messages.h"

#include <bitset>

#include "base/state.h"
#include "platform/dos.h"
#include "store/currentissue.h"
#include "store/sections.h"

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
    const Issue& From;
    std::bitset<MessageTableSize + 2> Open;
    int Budget = 16 * MessageBufferSize;
};

std::string SectionString(const Issue& issue, int16_t k)
{
    const SectionState& loaded = issue.Sections;
    const MessageCatalogue& m = issue.Messages;
    std::string text;
    if (loaded.StringTableStart == 0 || k - m.FixedMessageCount > loaded.SectionStringCount) return text;
    for (uint32_t i = m.MessageStart[k + 1]; i < loaded.SectionLength && text.size() < MaxText; ++i) {
        const uint8_t c = SectionByte(loaded, uint16_t(i));
        if (c == 13 || c == 26 || c == 0x0B) break;   // 0x0B: the end of the section's text
        text += char(c);
    }
    return text;
}

std::string Expand(int16_t k, Expanding& expanding)
{
    const MessageCatalogue& m = expanding.From.Messages;
    const uint8_t* buffer = m.MessageBuffer;
    if (k <= 0) return "";
    if (k > m.FixedMessageCount) return SectionString(expanding.From, k);
    expanding.Open.set(size_t(k));
    std::string text;
    int i = m.MessageStart[k];
    while (i <= MessageBufferSize && --expanding.Budget > 0) {
        const uint8_t c = buffer[i];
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
            digits += char(buffer[i++]);
            if (i > MessageBufferSize || buffer[i] == '.') break;
            if (buffer[i] == 13 || buffer[i] == 0) break;
        }
        if (i <= MessageBufferSize && buffer[i] == '.') ++i;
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

bool IndexCatalogue(MessageCatalogue& m, const uint8_t* decoded, int count)
{
    uint8_t* buffer = m.MessageBuffer;
    for (int i = 1; i <= MessageBufferSize + 1; ++i)
        buffer[i] = i <= count ? decoded[i - 1] : 0;
    buffer[0] = 0;
    m.ListFirst = m.ListLast = 0;
    m.MessageStart[1] = 1;
    int k = 2;
    for (int i = 1; i <= MessageBufferSize && buffer[i] != 26; ++i) {
        if (buffer[i] != 10) continue;
        if (k > MessageTableSize) {
            m.FixedMessageCount = 0;
            return false;
        }
        m.MessageStart[k] = uint16_t(i + 1);
        if (buffer[i + 1] == 0xD0) m.ListFirst = int16_t(k + 1);
        if (buffer[i + 1] == 0xD1) m.ListLast = int16_t(k - 1);
        ++k;
    }
    m.FixedMessageCount = int16_t(k - 1);
    return true;
}

IssueError LoadMessageCatalogue(Issue& issue)
{
    IssueError error;
    LoadPage(issue, MessageChunkPage, error);
    if (error.Failed()) return error;
    uint8_t decoded[MessageBufferSize];
    for (int i = 0; i < MessageBufferSize; ++i)
        decoded[i] = uint8_t(issue.Sections.SectionBuffer[i] + issue.Directory.SectionKey[0]);
    if (IndexCatalogue(issue.Messages, decoded, MessageBufferSize)) return error;
    error.Fault = IssueFault::Damaged;
    error.File = ChunkFileName(issue, 0);
    error.Where = "message chunk";
    error.Reason = "more lines than the message table's " + std::to_string(MessageTableSize);
    error.Number = ErrDiskRead;
    error.Place = PlaceCatalogue;
    return error;
}

std::string GetMessage(const Issue& issue, int16_t k)
{
    Expanding expanding{issue, {}, 16 * MessageBufferSize};
    return Expand(k, expanding);
}

std::string GetMessage(int16_t k)
{
    return GetMessage(CurrentIssue(), k);
}

void ResetMessages()
{
    CurrentIssue().Messages = MessageCatalogue();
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
