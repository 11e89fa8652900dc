#include "shell/startup.h"
#include "shell/shown.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "layout/interpreter.h"
#include "layout/zoom.h"
#include "notes/search.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/filewatch.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/script.h"
#include "platform/textscreen.h"
#include "print/command.h"
#include "sound/player.h"
#include "shell/commands.h"
#include "shell/issuecheck.h"
#include "shell/mainloop.h"
#include "shell/navigator.h"
#include "shell/settings.h"
#include "shell/shelf.h"
#include "shell/soundsetup.h"
#include "shell/title.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"
#include "store/issuedata.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"
#include "toolkit/waiting.h"
#include "toolkit/widgets.h"

uint16_t DelaySeconds = 300;
bool SettingsLoaded = false;
uint8_t SavedTextAttr = 7;
uint8_t SavedTextMode = 3;
int16_t SavedCursorRow = 1;
bool PagesOpened = false;

namespace {

constexpr uint16_t DefaultDelay = 300;
constexpr int ParameterLength = 80;
constexpr int TextScreenBytes = 4000;

// The program's own texts (code page 437); everything else the reader says comes from the
// issue's catalogue.
const char DosVersionLine[] = "Este programa no funciona con una versi\xA2n del DOS menor o igual a 2";
const char ErrorWord[] = "Error ";
const char ErrorLines[3][80] = {
    "El programa ha terminado por un error de ejecuci\xA2n.",
    "Compruebe que los ficheros del n\xA3mero est\xA0n completos y sin da\xA4os",
    "y que el ordenador tiene memoria libre suficiente.",
};

uint8_t SavedTextScreen[TextScreenBytes];
ExitProc PreviousExitHandler = nullptr;   // called after ours, as the run-time's chain does
bool TextScreenSaved = false;

// Only the low 16 bits are printed, so a caller can pass a whole 32-bit address to get its offset
// half.
std::string Hex4(unsigned v)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", v & 0xFFFF);
    return text;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// letters above 127 can give.
std::string Upper(const std::string& s)
{
    std::string u = s;
    for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

// A signed 16-bit decimal number; false when the text is not one.
bool ReadInteger(const std::string& text, int16_t& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // An empty text or a lone sign is no number. On a false return the caller's value is left as
    // it was.
    if (i == text.size()) return false;
    long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Stopping here keeps v from overflowing on long input. 32768 itself must pass, because
        // "-32768" is valid; "+32768" is refused by the range test after the sign is applied.
        if (v > 32768) return false;
    }
    if (negative) v = -v;
    if (v < -32768 || v > 32767) return false;
    value = int16_t(v);
    return true;
}

// A host path as the reader's files are compared: resolved, and without regard to the case
// of its letters, as DOS names are.
std::string ComparablePath(const std::string& dosName)
{
    std::error_code ec;
    // weakly_canonical also resolves a path whose last part does not exist yet, as with a file
    // about to be written. If it fails, the mapped name is compared unresolved.
    std::string p = std::filesystem::weakly_canonical(MapDosName(dosName), ec).string();
    if (ec) p = MapDosName(dosName);
    for (char& c : p) c = char(std::tolower(static_cast<unsigned char>(c)));
    return p;
}

// The files the reader reads or keeps: writing over one of them would destroy the issue,
// the settings or a note.
bool IsOwnFile(const std::string& dosName)
{
    const std::string target = ComparablePath(dosName);
    const Issue& issue = CurrentIssue();
    // The archive's fixed name, and the chunk files of both archive modes named from the code.
    std::vector<std::string> own = {ProgramDir + issue.Archive, issue.Code + ".cpz", "tx" + issue.Code,
                                    SettingsFileName(), SettingsSourceName(issue.SettingsFile),
                                    ProgramDir + issue.SettingsFile, NoteIndexName(), PageLeftName(issue)};
    for (int s = 1; s <= issue.Directory.SectionCount; ++s) own.push_back(issue.Code + "-" + std::to_string(s));
    // The files the catalogue names, such as the music: a message that is a plain file name.
    for (int16_t k = 1; k <= issue.Messages.FixedMessageCount; ++k) {
        const std::string text = GetMessage(k);
        if (text.size() <= 12 && text.find('.') != std::string::npos && text.find_first_of("/\\:") == std::string::npos &&
            text.find("..") == std::string::npos)
            own.push_back(text);
    }
    for (const std::string& name : own)
        if (!name.empty() && ComparablePath(name) == target) return true;
    for (int16_t page = 1; page < NotePageLimit; ++page)
        if (ComparablePath(NoteFileName(page)) == target) return true;
    return false;
}

// What the reader shows of a fault of its issue met while reading (the store's hook): a
// file that cannot be opened is asked about again, and a refusal ends the run with exit
// code 9; a damaged file ends it with the run-time error report.
bool MeetIssueFault(const IssueError& error)
{
    if (error.Fault == IssueFault::CannotOpen) {
        if (AskToRetrySectionFile()) return true;
        Halt(9);
    }
    RunTimeError(error.Number, error.Place);
}

// The directory of the issue in ProgramDir: a missing archive is asked about again (exit
// code 10 on a refusal), a damaged one ends the run with the run-time error report.
std::unique_ptr<Issue> ReadShownDirectory(const std::string& archive)
{
    for (;;) {
        IssueError error;
        std::unique_ptr<Issue> issue = ReadIssueDirectory(ProgramDir, error, nullptr, nullptr, archive);
        if (issue) return issue;
        if (error.Fault != IssueFault::CannotOpen) RunTimeError(error.Number, error.Place);
        AskToRetryOpening(archive);
    }
}

// The catalogue of the shown issue, loaded as the pages are (waiting sign, retry prompt).
void LoadShownCatalogue(Issue& issue)
{
    LoadPage(MessageChunkPage);
    const IssueError error = LoadMessageCatalogue(issue);
    if (error.Failed()) MeetIssueFault(error);
}

// The first page after the title screen: the page the issue was left at, unless a bookmark
// is set (then the title screen's question about it, as the start page has always asked)
// or --from-start asks for the start page.
int16_t OpeningPage(const Issue& issue)
{
    const int16_t left = Host.FromStart ? NoPageLeft : ReadPageLeft(issue);
    if (left == NoPageLeft || SavedBookmark() != NoBookmark) return StartPage();
    RestoreBookmark(NoBookmark);
    return left;
}

void WriteClosingLines()
{
    const std::string m28 = GetMessage(28), m29 = GetMessage(29), m1 = GetMessage(1), m77 = GetMessage(77);
    // Keeps a text wider than the screen from starting left of column 1. The lengths are cast to
    // int first so the subtraction can go below zero: 90 characters on 80 columns give -5, which
    // becomes 1, while 30 give 25.
    auto column = [](int c) { return c < 1 ? 1 : c; };
    // Modes 0 and 1 are 40 columns wide, so the text is split over two lines, each centred on
    // column 20.
    if (SavedTextMode == 0 || SavedTextMode == 1) {
        GotoXY(column(20 - int(m28.size()) / 2), 1);
        WriteLine(m28);
        GotoXY(1, 2);
        ClrEol();
        GotoXY(column(20 - int((m29 + m1 + m77 + " ").size()) / 2), 2);
        WriteText(m29);
        WriteText(m1 + m77);
        WriteLine("!");
    } else {
        GotoXY(column(40 - int((m28 + m29 + m1 + m77 + " ").size()) / 2), 1);
        WriteText(m28);
        WriteText(" ");
        WriteText(m29 + m1 + m77);
        WriteLine("!");
    }
    WriteLine("");
}

} // namespace

void SaveTextScreen()
{
    ReadTextScreen(SavedTextScreen);
    TextScreenSaved = true;
}

void RestoreTextScreen()
{
    // Does nothing until SaveTextScreen has run, so an early exit cannot paint an empty buffer.
    if (TextScreenSaved) WriteTextScreen(SavedTextScreen);
}

// Tells three endings apart. A run-time error has an address and gets a report on a cleared
// screen; a halt with a non-zero code gets the old screen back without a word; a normal end needs
// neither, as Main has restored the screen itself. In each case the previous handler is put back
// and graphics closed.
void ExitHandler()
{
    const uint32_t address = ErrorAddress();
    if (address != 0) {
        RestoreCrtMode();
        SetTextAttr(SavedTextAttr);
        ClrScr();
        for (int i = 0; i < 5; ++i) WriteLine("");
        // The high half of the address is the segment and the low half the offset: 0x12340056 is
        // shown as 1234:0056.
        WriteLine(ErrorWord + std::to_string(ExitCode()) + " en " + Hex4(address >> 16) + ":" + Hex4(address));
        if (ExitCode() == ErrHeapExhausted) {
            WriteLine("");
            WriteLine(GetMessage(78));
        }
        WriteLine("");
        WriteLine(ErrorLines[0]);
        WriteLine("");
        WriteLine(ErrorLines[1]);
        WriteLine(ErrorLines[2]);
        WriteLine("");
        // Cleared once reported, so that whatever runs after this handler no longer finds an error
        // address.
        ClearErrorAddress();
    } else if (ExitCode() != 0) {
        RestoreCrtMode();
        // The mode is set before the image is written back, because the saved bytes were read in
        // that mode.
        if (SavedTextMode != CurrentTextMode()) TextMode(SavedTextMode);
        RestoreTextScreen();
        SetTextAttr(SavedTextAttr);
        GotoXY(1, SavedCursorRow - 1 < 1 ? 1 : SavedCursorRow - 1);
    }
    SetExitHandler(PreviousExitHandler);
    CloseGraph();
}

namespace {

bool HighModeAsked = false;   // "/V" among the parameters

void TakeHighMode(const std::string&) { HighModeAsked = true; }

void TakeDelay(const std::string& rest)
{
    int16_t v = 0;
    DelaySeconds = ReadInteger(rest, v) && v >= 10 ? uint16_t(v) : DefaultDelay;
}

void TakeNotesDir(const std::string& rest)
{
    NotesDir = rest.substr(0, ParameterLength);
    if (NotesDir.empty() || NotesDir.back() != '\\') NotesDir += '\\';
}

// Read once the issue's code, which names the file, is known.
void TakeSettings(const std::string&) { SettingsLoaded = true; }

void TakeNoSound(const std::string&) { SoundEnabled = false; }

// The DOS options: the text a parameter (in upper case) is compared with, whether it must be
// the whole parameter or only its beginning, and what it does with the rest.
struct DosOption {
    const char* Text;
    bool Whole;
    void (*Take)(const std::string& rest);
};
const DosOption DosOptions[] = {
    {"/V", true, TakeHighMode},
    {"/DELAY=", false, TakeDelay},
    {"/NOTAS=", false, TakeNotesDir},
    {"/O", true, TakeSettings},
    {"/NOSON", false, TakeNoSound},
};

bool Matches(const std::string& parameter, const DosOption& option)
{
    return option.Whole ? parameter == option.Text : parameter.rfind(option.Text, 0) == 0;
}

std::string ParameterText(const std::string& arg)
{
    return Upper(arg.substr(0, ParameterLength));
}

}  // namespace

void ParseCommandLine(const std::vector<std::string>& args)
{
    ScreenMetricsType& m = ScreenMetrics;
    if (args.empty()) {
        m.UsedMode = ReaderMode(m.Driver, m.DetectedMode, false);
        return;
    }
    HighModeAsked = false;
    for (const std::string& arg : args) {
        const std::string p = ParameterText(arg);
        for (const DosOption& option : DosOptions)
            if (Matches(p, option)) option.Take(p.substr(std::string(option.Text).size()));
    }
    m.UsedMode = ReaderMode(m.Driver, m.DetectedMode, HighModeAsked);
}

bool IsDosOption(const std::string& arg)
{
    const std::string p = ParameterText(arg);
    for (const DosOption& option : DosOptions)
        if (Matches(p, option)) return true;
    return false;
}

void InstallHooks()
{
    ToggleWaitingSign = ToggleCentreWaitingSign;
    ReportIssueFault = MeetIssueFault;
    DescribeReaderState = ReaderStateJson;
    IsReaderFile = IsOwnFile;
    PageAbandonHook = WaitingKeyAbandonsPage;
    PageOnScreen = PageWaitingForCommand;
    MeaningOfTap = MeaningOfTapAt;
    ShownPageText = ShownPageTextJson;
    CheckIssueFolder = IssueFolderCheckJson;
}

namespace {

// The settings, notes and place of one issue's run are set up afresh for each issue.
void SetUpIssueRun(const IssuePlace& place, const std::vector<std::string>& args)
{
    ScreenMetricsType& m = ScreenMetrics;
    // The issue's directory is the current directory of the virtual PC, so names relative
    // to it need no prefix.
    SetDosRoot(place.HostDir);
    ProgramDir.clear();
    StartDir = DosCurrentDir();
    NotesDir.clear();
    ParseCommandLine(args);
    SetScreenMode(m.UsedMode);
    SetBarHeight();
}

// One issue's run, from its settings and sound set-up through its title screen and pages
// to the saving of its files; the record stays shown (and its catalogue readable) after.
std::unique_ptr<Issue> ReadOneIssue(const IssuePlace& place, const std::vector<std::string>& args)
{
    SetUpIssueRun(place, args);
    std::unique_ptr<Issue> issue = ReadShownDirectory(place.Archive);
    SetCurrentIssue(issue.get());
    // Where its own files go is known once its code is: "/O" reads the settings from there.
    SetIssueDataFolder(IssueDataHome(*issue));
    SettingsDir = WritableDir(ProgramDir);
    if (NotesDir.empty()) NotesDir = ProgramDir;
    NotesDir = WritableDir(NotesDir);
    if (SettingsLoaded) LoadSettings(issue->SettingsFile);
    InitInkAndPaper(SettingsLoaded);
    LoadShownCatalogue(*issue);
    if (CheckMusicFile(TitleMusic)) SoundSetup();
    StartMouse();   // marks the mouse present; its cursor background is a fixed buffer
    QuitRequested = true;
    LoadNoteIndex(NoteIndexName());
    QuitRequested = false;
    // A page named at start (the page's address in a browser) opens at once, without the
    // title screen and its question; the bookmark stays as it was saved. So does the page
    // of a hit chosen on the shelf, with the hit marked.
    int16_t shelfPage = 0;
    std::string hitText;
    const bool hitPage = TakeShelfPage(shelfPage, hitText) && PageExists(shelfPage);
    const bool namedPage = hitPage || (Host.PageGiven && PageExists(Host.Page));
    const int16_t firstPage = hitPage ? shelfPage : Host.Page;
    const uint8_t key = namedPage ? 0 : TitleScreen();
    ParkMouse();
    ClearKeyBuffer();
    if (key == 27) {
        QuitRequested = true;
        RestoreBookmark(ReadBookmark());
    } else if (namedPage) {
        // The title screen would have measured the speed for a second; the virtual PC's
        // figure (clock reads a second) stands in for it.
        if (SpeedIndex == 0) SpeedIndex = uint16_t(1 / ClockReadCost);
        RestoreBookmark(SavedBookmark());
        if (hitPage) MarkHitOnPage(hitText, firstPage, LastSearchHit());
        GoToPage(firstPage);
    } else {
        GoToPage(OpeningPage(*issue));
    }
    PagesOpened = key != 27;
    if (Host.Watch) WatchIssueFiles(*issue);
    RunMainLoop();
    SaveOnLeaving(false);
    return issue;
}

// What one issue's run leaves behind that the next one must not see: where it was, its
// search, its notes, its enlarged view and its music.
void ForgetIssueRun()
{
    FadeOutMusic(0);
    ClearHistory();
    ResetReaderState();
    SearchText.clear();
    LastSearchHit() = SearchHit();
    ResetNotes();
    ResetEnlargedView();
    WatchFiles({});
    PagesOpened = false;
    QuitRequested = false;
}

}  // namespace

int Main(const std::vector<std::string>& args)
{
    if (DosMajorVersion <= 2) {
        std::printf("%s\n", DosVersionLine);
        Halt(100);
    }
    Randomize();
    InstallHooks();
    if (!RegisterStrokedFonts()) return 0;
    SetCtrlBreakCheck(false);
    SearchText.clear();
    ClearHistory();
    PreviousExitHandler = CurrentExitHandler();
    SetExitHandler(ExitHandler);
    ProgramDir.clear();
    StartDir = DosCurrentDir();

    SavedTextAttr = TextAttr();
    SavedCursorRow = int16_t(WhereY());
    SavedTextMode = uint8_t(CurrentTextMode());
    GotoXY(1, SavedCursorRow > 1 ? SavedCursorRow - 1 : 1);
    ClrEol();
    SaveTextScreen();
    if (CurrentTextMode() != 3 && CurrentTextMode() != 7) TextMode(3);

    ScreenMetricsType& m = ScreenMetrics;
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
    m.Driver = driver;
    m.DetectedMode = mode;

    // The issue of the run (Main owns it and shows it to the layers below), or, with
    // several, the shelf, from which each issue's own start-up follows when it is opened
    // and to which Esc on its title screen comes back.
    std::unique_ptr<Issue> issue;
    IssuePlace place{DosRoot(), ShownArchive()};
    bool open = true;
    if (ShelfOffered()) {
        SetUpIssueRun(place, args);
        StartMouse();
        open = ChooseFromShelf(place);
    }
    while (open) {
        SetCurrentIssue(nullptr);
        issue = ReadOneIssue(place, args);
        NoteIssueLeft(place);
        ForgetIssueRun();
        SetCurrentIssue(nullptr);
        open = NextIssue(place);
    }
    SetCurrentIssue(issue.get());

    RestoreCrtMode();
    if (SavedTextMode != CurrentTextMode()) TextMode(SavedTextMode);
    RestoreTextScreen();
    TextBackground(3);
    TextColor(15);
    GotoXY(1, 1);
    ClrEol();
    if (issue) WriteClosingLines();
    SetTextAttr(SavedTextAttr);
    GotoXY(1, SavedCursorRow - 2 < 1 ? 1 : SavedCursorRow - 2);
    SetCurrentIssue(nullptr);
    return 0;
}

std::string WritableDir(const std::string& dosDir)
{
    if (DosDirectoryWritable(dosDir)) return dosDir;
    const std::string folder = MakeIssueDataHome(CurrentIssue());
    return folder.empty() ? dosDir : folder;
}

void WatchIssueFiles(const Issue& issue)
{
    std::vector<std::string> files = {MapDosName(issue.Dir + issue.Archive)};
    for (int16_t s = 0; s <= issue.Directory.SectionCount; ++s) {
        const std::string chunk = ChunkFileName(issue, s);
        if (chunk.empty()) continue;
        const std::string path = MapDosName(chunk);
        if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
    }
    WatchFiles(files);
}

bool ReloadShownIssue()
{
    Issue& shown = CurrentIssue();
    IssueError error;
    std::unique_ptr<Issue> fresh = OpenIssue(shown.Dir, error, shown.Archive);
    if (!fresh) {
        std::fprintf(stderr, "reader: the issue changed but cannot be read, so it stays as it was: %s\n",
                     error.Text().c_str());
        return false;
    }
    // Main's record is replaced in place: every layer holds it as the shown issue.
    const uint32_t loads = shown.Sections.LoadCount;
    shown = std::move(*fresh);
    shown.Sections.LoadCount = loads + 1;   // a search hit in the old text is marked no more
    WatchIssueFiles(shown);
    if (!PageExists(CurrentPage)) GoToPage(int16_t(shown.Directory.LastPage));
    std::fprintf(stderr, "reader: the issue's archive changed: read again, on page %d\n", CurrentPage);
    return true;
}

void ResetStartup()
{
    ResetRunState();
    LastSearchHit() = SearchHit();
    DelaySeconds = DefaultDelay;
    SettingsLoaded = false;
    SavedTextAttr = 7;
    SavedTextMode = 3;
    SavedCursorRow = 1;
    PagesOpened = false;
    TextScreenSaved = false;
    PreviousExitHandler = nullptr;
}
