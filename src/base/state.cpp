/*
 * Defines the variables declared in base/state.h and the functions that put them back to their
 * starting values. The navigation record stays private to this translation unit: readers see it
 * through const references, while a write goes through NavigationToWrite and shows in those
 * references at once. The zoom variables feed HiddenByZoom, on which QuarterShown builds.
 */
#include "base/state.h"

#include "base/navigation.h"

namespace {
NavigationRecord Navigation;
}

// These references are bound once to members of Navigation, so a reset has to assign to the
// members and can never swap in another record.
const int16_t& CurrentPage = Navigation.CurrentPage;
const int16_t (&History)[65] = Navigation.History;
const int16_t& HistoryDepth = Navigation.HistoryDepth;
const int16_t& Bookmark = Navigation.Bookmark;
const int16_t& JumpCursor = Navigation.JumpCursor;

NavigationRecord& NavigationToWrite()
{
    return Navigation;
}

std::string ProgramDir;
std::string StartDir;
std::string NotesDir;
std::string SettingsDir;
bool SoundEnabled = true;
bool QuitRequested = false;
std::string SearchText;
int SharedFile = -1;

void ResetRunState()
{
    ProgramDir.clear();
    StartDir.clear();
    NotesDir.clear();
    SettingsDir.clear();
    SoundEnabled = true;
    QuitRequested = false;
    SearchText.clear();
    Navigation.HistoryDepth = 1;
    SharedFile = -1;
}

int16_t KindSelection[51];

void ResetReaderState()
{
    Navigation.CurrentPage = -1;
    for (int16_t& k : KindSelection)
        k = 1;
    for (int16_t& h : Navigation.History)
        h = -1;
    Navigation.Bookmark = NoBookmark;
    Navigation.JumpCursor = 0;
}

// Reader state starts as after ResetReaderState.
[[maybe_unused]] static const bool ReaderStateReady = (ResetReaderState(), true);

int16_t ColumnX = 0;
int16_t ColumnPixels = 0;
int16_t PageTop = 0;
int16_t ElementX = 0, ElementY = 0;
std::string ElementText;
bool PageInterrupted = false;
bool ZoomView = false;
int16_t ZoomColumn = 1;
int16_t ZoomFirstLine = 1;
bool PageZoomable = false;
bool SoftHyphenSeen = false;
int16_t BodyFont = 2;

bool HiddenByZoom(int16_t column, int16_t firstLine)
{
    return ZoomView && PageZoomable && (ZoomColumn != column || ZoomFirstLine != firstLine);
}

bool QuarterShown(int16_t selector)
{
    static const int16_t columnOf[5] = {0, 1, 1, 2, 2};
    static const int16_t lineOf[5] = {0, 1, 11, 1, 11};
    if (selector < 1 || selector > 4)
        return true;
    return !ZoomView || !HiddenByZoom(columnOf[selector], lineOf[selector]);
}

void ResetPageState()
{
    ColumnX = ColumnPixels = PageTop = 0;
    ElementX = ElementY = 0;
    ElementText.clear();
    PageInterrupted = false;
    ZoomView = false;
    ZoomColumn = ZoomFirstLine = 1;
    PageZoomable = false;
    SoftHyphenSeen = false;
    BodyFont = 2;
}
