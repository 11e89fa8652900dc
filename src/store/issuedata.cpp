/*
 * Decides where an issue's own files live and reads or writes the small ones. IssueDataDir makes
 * that choice, and the page-left and notes functions build their paths through it, so they agree
 * on the place. The issue's file names must already be set by NameIssueFiles.
 */
#include "store/issuedata.h"

#include <vector>

#include "platform/dos.h"

namespace {

constexpr int NoteIndexSize = 128;   // a bit per page 0..1023 (notes/storage.h)
// The longest text SavePageLeft can write, "-32768" with CR LF, is 8 bytes.
constexpr int PageLeftMaxBytes = 16;

// The whole of a small file, or false when it cannot be read.
bool ReadSmallFile(const std::string& name, std::string& text, int limit)
{
    uint16_t error = 0;
    const int handle = DosOpen(name, DosAccess::Read, &error);
    if (handle < 0 || error != 0) return false;
    char buffer[NoteIndexSize];
    // One read of at most limit bytes, so limit must not exceed the buffer's 128; anything beyond
    // it in the file is ignored.
    const int got = DosRead(handle, buffer, limit, &error);
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    if (error != 0 || got < 0) return false;
    text.assign(buffer, size_t(got));
    return true;
}

} // namespace

std::string IssueDataHome(const Issue& issue)
{
    // An archive of its own name stands for itself: two of one code may share a folder.
    const std::string place = issue.Archive != IssueArchiveName ? issue.Dir + issue.Archive
                              : issue.Dir.empty()               ? "."
                                                                : issue.Dir;
    return IssueDataFolderOf(issue.Code, MapDosName(place));
}

bool KeepsDataBeside(const Issue& issue)
{
    return DosDirectoryWritable(issue.Dir);
}

std::string MakeIssueDataHome(const Issue& issue)
{
    // Without a data drive it stops here, before any file is moved.
    if (DosDataRoot().empty()) return "";
    const std::string folder = IssueDataHome(issue);
    // The earlier version's folder held the files of every read-only issue; this one's are
    // those named from its code.
    const std::string notes = issue.NoteIndexFile.substr(0, issue.NoteIndexFile.size() - 4);
    MoveMatchingFiles(EarlierDataFolder, folder, {issue.SettingsFile, issue.NoteIndexFile, notes + "-*.txt"});
    if (DosMakeDirectory(folder) != 0 || !DosDirectoryWritable(folder)) return "";
    return folder;
}

std::string IssueDataDir(const Issue& issue)
{
    if (KeepsDataBeside(issue)) return issue.Dir;
    // This can create the folder and move files, so even a read such as ReadPageLeft may change
    // the disk.
    const std::string folder = MakeIssueDataHome(issue);
    return folder.empty() ? issue.Dir : folder;
}

std::string PageLeftName(const Issue& issue)
{
    return IssueDataDir(issue) + issue.PageLeftFile;
}

int16_t ReadPageLeft(const Issue& issue)
{
    std::string text;
    if (!ReadSmallFile(PageLeftName(issue), text, PageLeftMaxBytes)) return NoPageLeft;
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) ++i;
    long page = 0;
    const size_t digits = i;
    // Stopping once page passes 32767 keeps it from overflowing: 99999 is read whole and then
    // fails the range check, while 999999 leaves a 9 that fails the check for the line end.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && page <= 32767; ++i) page = page * 10 + (text[i] - '0');
    // At least one digit is needed, then either the end of the text or exactly CR LF: "12" passes,
    // "-" and "12x" do not.
    if (i == digits || (i < text.size() && text.compare(i, std::string::npos, "\r\n") != 0)) return NoPageLeft;
    if (negative) page = -page;
    return page >= -1 && page <= long(issue.Directory.LastPage) ? int16_t(page) : NoPageLeft;
}

uint16_t SavePageLeft(const Issue& issue, int16_t page)
{
    const std::string text = std::to_string(page) + "\r\n";
    uint16_t error = 0;
    const int handle = DosCreate(PageLeftName(issue), true, &error);
    // A failure without an error number still returns a nonzero one, because 0 means written.
    if (handle < 0 || error != 0) return error != 0 ? error : uint16_t(ErrAccessDenied);
    // A short write that reports no error counts as a disk write error.
    if (DosWrite(handle, text.data(), int(text.size()), &error) != int(text.size()) && error == 0) error = ErrDiskWrite;
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    // The first error wins; a close error is returned only when the write succeeded.
    return error != 0 ? error : closeError;
}

bool IssueHasNotes(const Issue& issue)
{
    std::string bits;
    if (!ReadSmallFile(IssueDataDir(issue) + issue.NoteIndexFile, bits, NoteIndexSize)) return false;
    // Page 0 is the top bit of the first byte, so an index with only 0x80 there has no notes,
    // while 0x40 counts.
    for (size_t i = 0; i < bits.size(); ++i)
        if (uint8_t(bits[i]) & (i == 0 ? 0x7F : 0xFF)) return true;   // page 0 has no note
    return false;
}
