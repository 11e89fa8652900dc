// cpz dump --json: what the reader takes from an issue, as one JSON object for scripts and
// authors: the directory's counts and tables, every fixed message, every page's bytes and
// every section's strings, read through LoadPage and GetMessage as the reader reads them.
#include <cstdio>

#include "cpz.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// A JSON string of code page 437 text.
std::string Quoted(const std::string& cp437)
{
    std::string s = "\"";
    for (char c : cp437) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            s += escape;
        } else if (u < 0x80) {
            s += c;
        } else {
            AppendUtf8(s, Cp437ToUnicode(u));
        }
    }
    return s + "\"";
}

template <typename T>
std::string Array(const T* values, int count)
{
    std::string s = "[";
    for (int i = 0; i < count; ++i) s += (i ? ", " : "") + std::to_string(values[i]);
    return s + "]";
}

// Makes sure the page's section is loaded without a prompt (the file must be there).
bool Load(int16_t page)
{
    const int16_t s = SectionOfPage(page);
    return s == CurrentIssue().Sections.LoadedSection || LoadForTool(s, page);
}

} // namespace

int DumpIssueJson(const std::string& dir)
{
    if (!ShowIssueOf(dir)) return 1;
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    std::string out = "{\n";
    auto field = [&](const char* name, const std::string& value, bool last = false) {
        out += std::string("  \"") + name + "\": " + value + (last ? "\n" : ",\n");
    };
    field("IssueCode", Quoted(d.IssueCode));
    field("ArchiveMode", std::to_string(d.ArchiveMode));
    field("SectionCount", std::to_string(d.SectionCount));
    field("JumpCount", std::to_string(d.JumpCount));
    field("PictureSlots", std::to_string(d.PictureSlots));
    field("LastPage", std::to_string(d.LastPage));
    field("SectionStart", Array(&d.SectionStart[1], 50));
    field("JumpList", Array(&d.JumpList[1], d.JumpCount));

    // The fixed messages as they read right after the catalogue is loaded (no section
    // loaded, so an include of a section string gives nothing).
    if (!LoadForTool(0, MessageChunkPage)) return 1;
    field("FixedMessageCount", std::to_string(CurrentIssue().Messages.FixedMessageCount));
    field("ListFirst", std::to_string(CurrentIssue().Messages.ListFirst));
    field("ListLast", std::to_string(CurrentIssue().Messages.ListLast));
    std::string messages = "[";
    for (int16_t k = 1; k <= CurrentIssue().Messages.FixedMessageCount; ++k) messages += std::string(k > 1 ? ",\n    " : "\n    ") + "\"" + Hex(GetMessage(k)) + "\"";
    field("messages", messages + (CurrentIssue().Messages.FixedMessageCount ? "\n  ]" : "]"));

    std::string pages = "[";
    for (int p = -2; p <= int(d.LastPage) && p <= 32767; ++p) {
        const int16_t page = int16_t(p);
        if (!Load(page)) return 1;
        const PageRange r = LoadPage(page);
        std::string bytes;
        for (uint16_t i = r.Start; i < r.End; ++i) bytes += char(SectionByte(i));
        pages += std::string(p > -2 ? ",\n    " : "\n    ") + "{\"page\": " + std::to_string(p) +
                 ", \"section\": " + std::to_string(SectionOfPage(page)) + ", \"index\": " +
                 std::to_string(PageInSection(page)) + ", \"bytes\": \"" + Hex(bytes) + "\"}";
    }
    field("pages", pages + "\n  ]");

    // Each section the reader loads, with the strings of its table.
    std::string strings = "{";
    bool first = true;
    for (int16_t s = 1; s <= d.SectionCount; ++s) {
        int16_t page = 0;
        if (!FirstPageOfSection(CurrentIssue().Directory, s, page)) continue;
        if (!LoadForTool(s, page)) return 1;
        if (CurrentIssue().Sections.StringTableStart == 0) continue;
        strings += std::string(first ? "\n    " : ",\n    ") + "\"" + std::to_string(s) + "\": [";
        for (int j = 1; j <= CurrentIssue().Sections.SectionStringCount; ++j)
            strings += std::string(j > 1 ? ", " : "") + "\"" + Hex(GetMessage(int16_t(CurrentIssue().Messages.FixedMessageCount + j))) + "\"";
        strings += "]";
        first = false;
    }
    field("strings", strings + (first ? "}" : "\n  }"), true);
    std::fputs((out + "}\n").c_str(), stdout);
    return 0;
}
