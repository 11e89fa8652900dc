/*
 * Turns an archive on disk into an Issue record. ReadIssueDirectory reads the last 2000 bytes of
 * the file, has ParseDirectory decode them and derives the issue's file names from the code found
 * there. OpenIssue adds the message catalogue, which needs the directory's keys and so comes
 * second. Failures come back as a null pointer with the IssueError filled in.
 */
#include "store/issue.h"

#include <cctype>

#include "base/state.h"
#include "platform/dos.h"

namespace {

IssueError ArchiveFault(const std::string& file, const std::string& reason, uint16_t number, uint32_t place)
{
    IssueError e;
    e.Fault = IssueFault::Damaged;
    e.File = file;
    e.Where = "directory block";
    e.Reason = reason;
    e.Number = number;
    e.Place = place;
    return e;
}

// The code as it goes into the names of files the reader writes: anything but a letter or
// digit could lead the name out of its directory, so it is written as "_".
std::string FileCode(const std::string& code)
{
    std::string safe = code;
    // The cast matters: isalnum is undefined for a negative char, which code page bytes above 127
    // can be. A code "A?" becomes "A_".
    for (char& c : safe)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return safe;
}

} // namespace

std::unique_ptr<Issue> ReadIssueDirectory(const std::string& dir, IssueError& error, DirectoryRawWords* raw,
                                          uint32_t* archiveSize, const std::string& archive)
{
    error = IssueError();
    const std::string file = dir + archive;
    uint16_t dosError = 0;
    const int handle = DosOpen(file, DosAccess::Read, &dosError);
    if (handle < 0 || dosError) {
        error.Fault = IssueFault::CannotOpen;
        error.File = file;
        error.Reason = "cannot be opened (DOS error " + std::to_string(dosError) + ")";
        error.Number = dosError;
        return nullptr;
    }
    // For failures while the archive is open: it closes the handle before reporting. The close has
    // its own error variable, so the number passed in is the one reported.
    auto fail = [&](const std::string& reason, uint16_t number, uint32_t place) {
        uint16_t closeError = 0;
        DosClose(handle, &closeError);
        error = ArchiveFault(file, reason, number, place);
        return nullptr;
    };
    const int32_t size = DosFileSize(handle, &dosError);
    if (dosError) return fail("its size cannot be read", dosError, PlaceArchiveSeek);
    if (size < DirectoryBlockSize)
        return fail("the file's " + std::to_string(size) + " bytes are shorter than its 2000-byte directory block",
                    ErrDiskRead, PlaceArchiveSeek);
    // A file of 50000 bytes is read from offset 48000; one of exactly 2000 bytes is all directory.
    DosSeek(handle, size - DirectoryBlockSize, 0, &dosError);
    if (dosError) return fail("cannot seek to the directory block", dosError, PlaceArchiveSeek);
    uint8_t block[DirectoryBlockSize];
    const int got = DosRead(handle, block, DirectoryBlockSize, &dosError);
    if (dosError) return fail("cannot read the directory block", dosError, PlaceArchiveRead);
    DosClose(handle, &dosError);
    if (dosError) {
        // The close has already been tried, so fail, which would close the handle again, is not
        // used here.
        error = ArchiveFault(file, "cannot be closed", dosError, PlaceArchiveRead);
        return nullptr;
    }
    auto issue = std::make_unique<Issue>();
    std::string problem;
    // The parser gets the count actually read, since it finds the layout length by counting back
    // from the block's end.
    if (!ParseDirectory(block, got, issue->Directory, &problem, raw)) {
        error = ArchiveFault(file, problem, ErrDiskRead, PlaceDirectory);
        return nullptr;
    }
    issue->Dir = dir;
    issue->Archive = archive;
    // Must follow ParseDirectory, which supplies the IssueCode the names are built from.
    NameIssueFiles(*issue);
    // Written only on success; after a failure the caller's variable keeps its old value.
    if (archiveSize) *archiveSize = uint32_t(size);
    return issue;
}

std::unique_ptr<Issue> OpenIssue(const std::string& dir, IssueError& error, const std::string& archive)
{
    std::unique_ptr<Issue> issue = ReadIssueDirectory(dir, error, nullptr, nullptr, archive);
    if (!issue) return nullptr;
    error = LoadMessageCatalogue(*issue);
    // Returning null also frees the issue whose directory was already read.
    if (error.Failed()) return nullptr;
    return issue;
}

void NameIssueFiles(Issue& issue)
{
    // Code keeps the characters as stored; only the file names go through FileCode.
    issue.Code = issue.Directory.IssueCode;
    issue.SettingsFile = FileCode(issue.Code) + ".cfg";
    issue.NoteIndexFile = "n" + FileCode(issue.Code) + ".idx";
    issue.PageLeftFile = FileCode(issue.Code) + ".pag";
}

std::string NoteTextFile(const Issue& issue, int16_t page)
{
    // The page's sign is kept: for code AB, page 12 gives nAB-12.txt and page -1 gives nAB--1.txt.
    return "n" + FileCode(issue.Code) + "-" + std::to_string(page) + ".txt";
}
