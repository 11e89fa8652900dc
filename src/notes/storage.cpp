#include "notes/storage.h"

#include <cstring>

#include "base/state.h"
#include "platform/dos.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/widgets.h"

uint8_t NoteIndex[NoteIndexBytes];
uint8_t NoteText[NoteTextBytes];
uint16_t LastNoteResult = 0;

namespace {

constexpr uint8_t EndMark = 0x1A;

// The result of one file step: kept as the last result and shown unless the reader is
// starting or ending.
uint16_t Step(uint16_t code)
{
    LastNoteResult = code;
    if (code != 0 && !QuitRequested)
        ReportFileError(code);
    return code;
}

// Creates `name` to be written whole; -1 when it cannot be (the error is the last result).
int CreateNoteFile(const std::string& name)
{
    uint16_t error = 0;
    const int handle = DosCreate(name, true, &error);
    return Step(error) != 0 ? -1 : handle;
}

// Closes a file after its reads or writes: their first error is the one to tell, else
// the close's.
uint16_t CloseNoteFile(int handle, uint16_t error)
{
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    return Step(error != 0 ? error : closeError);
}

uint16_t WriteAndClose(int handle, const uint8_t* bytes, int count)
{
    uint16_t error = 0;
    DosWrite(handle, bytes, count, &error);
    return CloseNoteFile(handle, error);
}

bool OnIndex(int16_t page)
{
    return page > 0 && page < NotePageLimit;
}

}  // namespace

bool HasNote(int16_t page)
{
    return OnIndex(page) && (NoteIndex[page / 8] & (0x80 >> (page % 8))) != 0;
}

void SetNoteMark(int16_t page, int flag)
{
    if (!OnIndex(page))
        return;
    const uint8_t bit = uint8_t(0x80 >> (page % 8));
    if (flag == 1)
        NoteIndex[page / 8] |= bit;
    else
        NoteIndex[page / 8] &= uint8_t(~bit);
}

std::string NoteIndexName()
{
    return NotesDir + CurrentIssue().NoteIndexFile;
}

std::string NoteFileName(int16_t page)
{
    return NotesDir + NoteTextFile(CurrentIssue(), page);
}

uint16_t LoadNoteIndex(const std::string& name)
{
    uint16_t error = 0;
    int handle = DosOpen(name, DosAccess::Read, &error);
    if (handle >= 0) {
        uint8_t byte = 0;
        for (int i = 0; i < NoteIndexBytes; ++i) {
            // A byte that cannot be read keeps its value.
            uint16_t readError = 0;
            if (DosRead(handle, &byte, 1, &readError) == 1)
                NoteIndex[i] = byte;
        }
        DosClose(handle, &error);
        return Step(error);
    }
    // No index yet: an empty one, in memory and on disk.
    handle = CreateNoteFile(name);
    if (handle < 0)
        return LastNoteResult;
    std::memset(NoteIndex, 0, sizeof NoteIndex);
    return WriteAndClose(handle, NoteIndex, NoteIndexBytes);
}

uint16_t SaveNoteIndex(const std::string& name)
{
    const int handle = CreateNoteFile(name);
    if (handle < 0)
        return LastNoteResult;
    // A failed write leaves the old index in place; its close fails too.
    return WriteAndClose(handle, NoteIndex, NoteIndexBytes);
}

uint16_t LoadNoteText(const std::string& name)
{
    ClearNoteText();
    LastNoteResult = 0;
    if (!HasNote(CurrentPage))
        return 0;
    uint16_t error = 0;
    int handle = DosOpen(name, DosAccess::Read, &error);
    if (handle < 0) {
        // The index names a note whose file is gone: say so once, and give it a file.
        LastNoteResult = error;
        ReportFileError(error);
        SaveNoteText(name);
        handle = DosOpen(name, DosAccess::Read, &error);
        if (handle < 0)
            return Step(error);
    }
    const int32_t size = DosFileSize(handle, &error);
    int line = 1, posLine = 1, column = 1;
    int32_t count = 0;
    while (line <= NoteLines && count < size) {
        uint8_t d = 0;
        if (DosRead(handle, &d, 1, &error) != 1 || d == EndMark)
            break;
        ++count;
        if (d == 0x0A) {
            posLine = line;
            column = 1;
        } else if (d == 0x0D) {
            ++line;
        } else {
            // Lines longer than the editor's are cut; other control bytes would act as
            // inline codes when the note is drawn.
            if (column <= NoteColumns)
                NoteChar(posLine, column) = d < 0x20 ? uint8_t(' ') : d;
            ++column;
        }
    }
    return CloseNoteFile(handle, error);
}

uint16_t SaveNoteText(const std::string& name)
{
    const int handle = CreateNoteFile(name);
    if (handle < 0)
        return LastNoteResult;
    uint8_t file[NoteLines * (NoteColumns + 2) + 1];
    int n = 0;
    for (int k = 1; k <= NoteLines; ++k) {
        const int length = NoteLineLength(k) < 1 ? 1 : NoteLineLength(k);
        const std::string text = NoteLineText(k);
        std::memcpy(file + n, text.data(), size_t(length));
        n += length;
        file[n++] = 0x0D;
        file[n++] = 0x0A;
    }
    file[n++] = EndMark;
    return WriteAndClose(handle, file, n);
}

uint16_t DeleteNoteFile(const std::string& name)
{
    uint16_t error = 0;
    if (!DosFileExists(name))
        return Step(0);
    DosErase(name, &error);
    return Step(error);
}

void ClearNoteText()
{
    std::memset(NoteText, ' ', sizeof NoteText);
}

int NoteLineStart(int k)
{
    return k * NoteColumns - (NoteColumns - 1);
}

int NoteLineLength(int k)
{
    for (int c = NoteColumns; c >= 1; --c)
        if (NoteChar(k, c) != ' ')
            return c;
    return 0;
}

std::string NoteLineText(int k)
{
    std::string s(reinterpret_cast<const char*>(NoteText + NoteLineStart(k) - 1), NoteColumns);
    for (char& c : s)
        if (uint8_t(c) == HardBlank)
            c = ' ';
    return s;
}

void SetNoteLine(int k, const std::string& s)
{
    for (int c = 1; c <= NoteColumns; ++c)
        NoteChar(k, c) = c <= int(s.size()) ? uint8_t(s[size_t(c - 1)]) : uint8_t(' ');
}

uint8_t& NoteChar(int k, int c)
{
    return NoteText[NoteLineStart(k) - 1 + c - 1];
}

std::string FileErrorText(uint16_t code, const std::string& file)
{
    std::string text = GetMessage(5) + GetMessage(8) + (file.empty() ? "" : " " + file) + GetMessage(15);
    const struct {
        uint16_t Code;
        int16_t Message;
    } causes[] = {{150, 124}, {151, 125}, {152, 126}, {154, 127}};
    for (const auto& c : causes)
        if (c.Code == code)
            text += " = " + GetMessage(c.Message);
    return text.substr(0, 255);
}

uint16_t ReportFileError(uint16_t code)
{
    if (code == 0)
        return 0;
    MessageBox(FileErrorText(code));
    return code;
}

void ResetNotes()
{
    std::memset(NoteIndex, 0, sizeof NoteIndex);
    ClearNoteText();
    LastNoteResult = 0;
}
