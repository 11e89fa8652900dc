// cpz notes ISSUEDIR [-o FILE]: the personal notes of an issue as Markdown, each with its
// page number and the page's title. The reader keeps them beside the issue, or in the
// issue's folder of the user's data directory when the issue's own directory is not to be
// written (an earlier version kept them in one folder there for every issue); every place
// is read, and a note is listed under the place it was found.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cpz.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/issue.h"
#include "store/issuedata.h"
#include "store/messages.h"

namespace {

constexpr uint8_t NoteEndMark = 0x1A;
constexpr int16_t IssueNameMessage = 1;
constexpr uint64_t MaxNoteFileBytes = 64u << 10;

// Code page 437 as UTF-8; control bytes dropped, the editor's blanks as spaces.
std::string Utf8Text(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c == HardBlank || c == TabBlank) out.push_back(' ');
        else if (c >= 32) AppendUtf8(out, c < 128 ? c : Cp437ToUnicode(c));
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The lines of a note file as the editor reads them: up to 16 lines ended by CR LF, up to
// the end mark; blank lines at the end left out.
std::vector<std::string> NoteFileLines(const Bytes& file)
{
    std::vector<std::string> lines(1);
    for (uint8_t b : file) {
        if (b == NoteEndMark || lines.size() > size_t(NoteLines)) break;
        if (b == 0x0D) lines.emplace_back();
        else if (b != 0x0A) lines.back().push_back(char(b));
    }
    if (lines.size() > size_t(NoteLines)) lines.resize(size_t(NoteLines));
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(Utf8Text(line));
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// A fence longer than any run of backticks in the lines, so no line closes it.
std::string FenceFor(const std::vector<std::string>& lines)
{
    size_t longest = 0;
    for (const std::string& line : lines)
        for (size_t i = 0, run = 0; i < line.size(); ++i) {
            run = line[i] == '`' ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return std::string(std::max<size_t>(3, longest + 1), '`');
}

std::string PageTitleOf(int16_t page)
{
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    if (page > int16_t(d.LastPage)) return "(no such page in the issue)";
    return Utf8Text(GetMessage(int16_t(d.PageLayout[LayoutForPage(page)].TitleMessage)));
}

// The notes of one folder (a host directory) as Markdown; false when it holds no index.
bool FolderNotes(const std::string& folder, std::string& out, int& count, std::string& error)
{
    const std::string index = folder + "/" + CurrentIssue().NoteIndexFile;
    if (!std::filesystem::exists(index)) return false;
    Bytes bits;
    if (!ReadInputFile(index, MaxNoteFileBytes, bits, error)) {
        error = index + ": " + error;
        return false;
    }
    out += "\nNotes kept in `" + folder + "`.\n";
    for (int16_t page = 1; page < NotePageLimit; ++page) {
        const size_t byte = size_t(page / 8);
        if (byte >= bits.size() || !(bits[byte] & (0x80 >> (page % 8)))) continue;
        out += "\n## Page " + std::to_string(page) + ": " + PageTitleOf(page) + "\n\n";
        const std::string name = folder + "/" + NoteTextFile(CurrentIssue(), page);
        Bytes file;
        std::string problem;
        if (!ReadInputFile(name, MaxNoteFileBytes, file, problem)) {
            out += "(the note's file " + name + " cannot be read: " + problem + ")\n";
            ++count;
            continue;
        }
        const std::vector<std::string> lines = NoteFileLines(file);
        const std::string fence = FenceFor(lines);
        out += fence + "text\n";
        for (const std::string& line : lines) out += line + "\n";
        out += fence + "\n";
        ++count;
    }
    return true;
}

}  // namespace

int ListNotes(const std::string& dir, const std::string& outFile)
{
    if (!ShowIssueOf(dir) || !LoadForTool(0, MessageChunkPage)) return 1;
    std::vector<std::string> folders = {std::filesystem::absolute(dir).lexically_normal().string()};
    while (folders[0].size() > 1 && folders[0].back() == '/') folders[0].pop_back();
    // The issue's own folder on the data drive, and the one folder an earlier version kept
    // every read-only issue's files in, until the reader moves them out of it.
    if (!DosDataRoot().empty())
        for (const std::string& dos : {IssueDataHome(CurrentIssue()), std::string(EarlierDataFolder)}) {
            std::string data = MapDosName(dos);
            while (data.size() > 1 && data.back() == '/') data.pop_back();
            if (std::find(folders.begin(), folders.end(), data) == folders.end()) folders.push_back(data);
        }
    std::string body, error;
    int count = 0;
    bool anyIndex = false;
    for (const std::string& folder : folders) {
        anyIndex = FolderNotes(folder, body, count, error) || anyIndex;
        if (!error.empty()) {
            std::fprintf(stderr, "cpz: notes: %s\n", error.c_str());
            return 1;
        }
    }
    std::string text = "# Notes of issue " + CurrentIssue().Code + ": " + Utf8Text(GetMessage(IssueNameMessage)) + "\n";
    if (!anyIndex || count == 0) text += "\nNo notes.\n";
    text += body;
    if (outFile.empty()) {
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!WriteOutputFile(outFile, text, error)) {
        std::fprintf(stderr, "cpz: notes: %s: %s\n", outFile.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
