#include "shell/settings.h"

#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "store/issuedata.h"
#include "store/messages.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

// The fonts the renderer knows (0..13).
constexpr int16_t LastTextFont = 13;

// Low byte first, and through unsigned so that a negative value keeps its bits: -2 is stored as FE
// FF.
void PutWord(uint8_t*& at, int16_t value)
{
    *at++ = uint8_t(uint16_t(value) & 0xFF);
    *at++ = uint8_t(uint16_t(value) >> 8);
}

int16_t GetWord(const uint8_t*& at)
{
    // The cast to 16 bits brings the sign back: FE FF joins to 65534, which becomes -2.
    const int16_t v = int16_t(at[0] | at[1] << 8);
    at += 2;
    return v;
}

// Each component takes a whole word although it is a byte in memory. Ink goes before paper, the
// order GetTint expects.
void PutTint(uint8_t*& at, const TintType& t)
{
    for (uint8_t v : t.Ink) PutWord(at, v);
    for (uint8_t v : t.Paper) PutWord(at, v);
}

// False when a value is no DAC value.
bool GetTint(const uint8_t*& at, TintType& t)
{
    // Reading goes on after a bad value, so the pointer ends up behind the tint whatever it held.
    // The tint then contains truncated bytes (300 would be kept as 44), so the caller must discard
    // it when the result is false.
    bool ok = true;
    for (uint8_t& v : t.Ink) {
        const int16_t w = GetWord(at);
        ok = ok && w >= 0 && w <= 63;
        v = uint8_t(w);
    }
    for (uint8_t& v : t.Paper) {
        const int16_t w = GetWord(at);
        ok = ok && w >= 0 && w <= 63;
        v = uint8_t(w);
    }
    return ok;
}

// A file name without its directory, as the user is told it.
std::string ShortName(const std::string& dosName)
{
    // The colon counts as well as the backslash, so "C:20.CFG" is cut to "20.CFG" too.
    const size_t at = dosName.find_last_of("\\:");
    return at == std::string::npos ? dosName : dosName.substr(at + 1);
}

void TellSaveFailed(uint16_t code, const std::string& dosName, bool textScreen)
{
    const std::string text = FileErrorText(code, ShortName(dosName));
    if (!textScreen) {
        MessageBox(text);
        return;
    }
    if (WhereX() != 1) WriteLine("");   // not after the prompt's text
    WriteLine(text);
    // Any key, as the message box takes it (an extended key's scan code too).
    if (ReadKey() == 0) ReadKey();
}

}  // namespace

void BuildSettingsRecord(uint8_t out[SettingsBytes])
{
    const ColourSchemeType& c = ColourScheme;
    uint8_t* at = out;
    // The words must add up to 147: 1 bookmark, 3 tints of 6, 20 copies of 6, 3 pairs, and 2 for
    // cursor and font. One more would run past the end of the buffer.
    PutWord(at, Bookmark);
    for (int i = 0; i < 3; ++i) PutTint(at, c.TintTable[i]);
    for (int i = 0; i < Tint3Copies; ++i) PutTint(at, c.TintTable[3]);
    for (int i = 0; i < InkPaperCopies; ++i) {
        PutWord(at, c.Paper);
        PutWord(at, c.Ink);
    }
    PutWord(at, CursorShape);
    PutWord(at, CurrentFont);
}

uint16_t SaveSettings()
{
    uint8_t record[SettingsBytes];
    BuildSettingsRecord(record);
    const std::string name = SettingsFileName();
    if (name.empty())
        return ErrPathNotFound;
    uint16_t error = 0;
    const int handle = DosCreate(name, true, &error);
    if (handle < 0)
        return error;
    uint16_t result = 0;
    DosWrite(handle, record, SettingsBytes, &result);
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    // The file is closed even after a failed write; the write error is the one returned, and the
    // close error counts only when the write went well.
    return result != 0 ? result : closeError;
}

uint16_t LoadSettings(const std::string& file)
{
    uint16_t error = 0;
    const int handle = DosOpen(SettingsSourceName(file), DosAccess::Read, &error);
    if (handle < 0)
        return error;
    uint8_t record[SettingsBytes];
    const int got = DosRead(handle, record, SettingsBytes, &error);
    uint16_t closeError = 0;
    DosClose(handle, &closeError);
    if (error != 0)
        return error;
    if (got < SettingsBytes)
        return ErrDiskRead;

    // Everything is taken apart first, so a refused file changes nothing.
    ColourSchemeType loaded = ColourScheme;
    const uint8_t* at = record + 2;   // the bookmark is read at start-up, not here
    bool ok = true;
    for (int i = 0; i < 3; ++i) ok = GetTint(at, loaded.TintTable[i]) && ok;
    bool lastTint3 = true;
    for (int i = 0; i < Tint3Copies; ++i) lastTint3 = GetTint(at, loaded.TintTable[3]);
    ok = ok && lastTint3;
    for (int i = 0; i < InkPaperCopies; ++i) {
        loaded.Paper = GetWord(at);
        loaded.Ink = GetWord(at);
    }
    const int16_t shape = GetWord(at);
    const int16_t font = GetWord(at);
    ok = ok && loaded.Paper >= 0 && loaded.Paper <= 15 && loaded.Ink >= 0 && loaded.Ink <= 15;
    ok = ok && shape >= 0 && shape < CursorShapeCount;
    ok = ok && font >= 0 && font <= LastTextFont;
    if (!ok)
        return ErrDiskRead;
    ColourScheme = loaded;
    CursorShape = shape;
    CurrentFont = font;
    return 0;
}

void SaveOnLeaving(bool textScreen)
{
    QuitRequested = true;
    const uint16_t settings = SaveSettings();
    const uint16_t notes = SaveNoteIndex(NoteIndexName());
    // The page left is a convenience, not the user's work: a failed save of it is not said.
    if (PagesOpened && PageExists(CurrentPage) && CurrentPage != HistoryPage) SavePageLeft(CurrentIssue(), CurrentPage);
    // A message 79 that names no plain file is never written, by design: nothing to tell.
    if (settings != 0 && !SettingsFileName().empty())
        TellSaveFailed(settings, SettingsFileName(), textScreen);
    if (notes != 0)
        TellSaveFailed(notes, NoteIndexName(), textScreen);
}
