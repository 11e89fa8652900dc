/*
 * Moves the highlight over the links or grid items of the shown page and acts on the one chosen.
 * Keys step the selection and clicks are hit-tested first, but both end in ChangeHighlight, the
 * one place here that writes Selected. A link click then goes on to a page or a font, while a grid
 * click opens a note whose lines are found by scanning the section bytes. KindSelection remembers
 * the chosen item by kind of list.
 */
#include "shell/items.h"
#include "shell/shown.h"

#include <algorithm>
#include <vector>

#include "layout/interpreter.h"
#include "platform/keyboard.h"
#include "shell/navigator.h"
#include "shell/startup.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

const int16_t FontLinkTable[17] = {0, 2, 12, 7, 11, 10, 0, 3, 6, 2, 0, 0, 0, 10, 0, 3, 6};

bool IsLinkList(int16_t kind)
{
    return (kind >= 1 && kind <= 7) || (kind >= 9 && kind <= 20);
}

// Every change of the highlight: the old one off, the new one on, in XOR mode.
static void ChangeHighlight(int16_t selected)
{
    ItemSelection& items = ShownItems();
    HideCursor();
    SetWriteMode(XorPut);
    int16_t saved = GetColor();
    if (IsTwoColour() && items.Kind > 1)
        SetColor(1);
    // Drawing in XOR mode a second time erases the first, so the old highlight must be toggled
    // while Selected still names it, and only then may Selected change.
    ToggleLinkHighlight(items);
    items.Selected = selected;
    ToggleLinkHighlight(items);
    SetWriteMode(CopyPut);
    SetColor(saved);
    ShowCursor();
}

void NextItem()
{
    const ItemSelection& items = ShownItems();
    if (items.Total() < 1)
        return;
    ChangeHighlight(items.Selected + 1 > items.Total() ? 1 : int16_t(items.Selected + 1));
}

void PreviousItem()
{
    const ItemSelection& items = ShownItems();
    if (items.Total() < 1)
        return;
    ChangeHighlight(items.Selected - 1 <= 0 ? items.Total() : int16_t(items.Selected - 1));
}

// Steps between two columns whose items lie 20 apart: 3 goes to 23 and 23 back to 3. Item 20 goes
// to 39 on Right and 39 goes to 20 on Left; with another key 20 stays where it is.
int16_t GridTarget(int16_t selected, uint8_t key)
{
    if (selected < 20)
        return int16_t(selected + 20);
    if (selected == 20 && key == ScanRight)
        return 39;
    if (selected == 39 && key == ScanLeft)
        return 20;
    if (selected > 20)
        return int16_t(selected - 20);
    return selected;
}

void GridMove(uint8_t key)
{
    ChangeHighlight(GridTarget(ShownItems().Selected, key));
}

void MoveSelectionTo(int16_t item)
{
    // An item outside the rows in use would never be reached by the cyclic step.
    const int16_t total = ShownItems().Total();
    if (item > total || item < 1)
        return;
    // Walks forward and wraps: from 4 of 5 items to item 2 it passes 5 and 1. An item already
    // selected takes a full round and is toggled off and on again.
    int16_t s = ShownItems().Selected;
    do
        s = s + 1 > total ? 1 : int16_t(s + 1);
    while (s != item);
    ChangeHighlight(s);
}

void FollowLink(int16_t item)
{
    const ItemSelection& items = ShownItems();
    if (items.Item(item) == nullptr)
        return;
    int16_t t = items.Item(item)->Target;
    uint16_t last = CurrentIssue().Directory.LastPage;
    // Targets just beyond the last page choose a font; the table has eight of them, so a
    // target further on (page 1000) is an ordinary page link.
    if (t >= 0 && uint16_t(t) > last && uint16_t(t) - last <= 8) {
        // With LastPage 100, target 103 gives k = 3 and font 7, or k = 11 and font 0 on a short
        // screen. Negative targets are ruled out before the cast, which would turn -1 into 65535.
        int k = uint16_t(t) - last;
        if (IsShortScreen())
            k += 8;
        SelectFont(FontLinkTable[k], 0, 0);
        return;
    }
    FollowLinkTo(t, items.Kind == 7 || (items.Kind >= 9 && items.Kind <= 19));
}

void ListClick()
{
    int16_t item = 0;
    // Page and kind are read before the link is followed, since following it can change the shown
    // page.
    int16_t before = CurrentPage;
    const int16_t kind = ShownItems().Kind;
    bool on = HitTest(HitModes::List, ShownItems().Items, item);
    if (!on || item > ShownItems().Total())
        return;
    MoveSelectionTo(item);
    // Kind 1 records its item whatever the link does; the other kinds, up to 50, only once the
    // link has led to another page.
    if (kind == 1)
        KindSelection[1] = item;
    FollowLink(item);
    if (CurrentPage != before && kind > 1 && kind <= 50)
        KindSelection[kind] = item;
}

void GridClick()
{
    int16_t item = 0;
    if (HitTest(HitModes::Grid, ShownItems().Items, item)) {
        MoveSelectionTo(item);
        ShowItemNote(item);
    }
}

void ShowItemNote(int16_t item)
{
    constexpr uint16_t Limit = 32767;
    uint16_t i = 1;
    while (i <= Limit && SectionByte(i) != 0xC9)
        i++;
    if (i > Limit)
        return;
    int16_t groupStart[Limit / 2];
    int16_t lines = 0, g = 1;
    const int16_t maxGroups = int16_t(sizeof groupStart / sizeof groupStart[0]) - 1;
    for (;;) {
        i++;
        if (i > Limit)
            break;
        uint8_t c = SectionByte(i);
        if (c == 13)
            lines++;
        else if (c == 0xD0 && g < maxGroups)
            groupStart[g++] = lines;
        else if (c == 0xD1)
            break;
    }
    groupStart[g] = int16_t(lines - 1);
    // An item beyond the groups of the table has no note.
    if (item < 1 || item + 1 > g)
        return;
    ShowNotePopup(groupStart[item], int16_t(groupStart[item + 1] - 1));
}

void ShowNotePopup(int16_t a, int16_t b)
{
    const ScreenMetricsType& s = ScreenMetrics;
    if (b < a)
        return;
    // The cursor must be off before the background is saved, or its image would be put back with
    // it.
    HideCursor();
    int16_t step = IsShortScreen() ? 8 : 10;
    size_t longest = 0;
    for (int16_t j = a; j <= b; j++)
        longest = std::max(longest, GetMessage(int16_t(CurrentIssue().Messages.FixedMessageCount + j)).size());
    int16_t half = int16_t(6 * longest / 2 + 6);
    int16_t left = int16_t(s.CentreX - half), right = int16_t(s.CentreX + half);
    int16_t unit = 5;
    TextSettingsType savedText;
    GetTextSettings(&savedText);
    // More than 24 lines on a short screen get the small font and a tighter step.
    if (IsShortScreen() && b - a > 23) {
        SetUserCharSize(1, 1, 19, 20);
        SetTextStyle(SmallFont, HorizDir, 0);
        step = 7;
        unit = 4;
    }
    // One more than the number of lines: four lines give e = 5 and, with unit 5, a box reaching 25
    // pixels either side of CentreY, unless the screen edge cuts it.
    int16_t e = int16_t(b - a + 2);
    int16_t top = int16_t(std::max(0, s.CentreY - e * unit));
    int16_t bottom = int16_t(std::min<int>(s.MaxY, s.CentreY + e * unit));
    int16_t size = unit == 4 ? 2 : 5;
    std::vector<uint8_t> saved(ImageSize(left, top, right, bottom));
    GetImage(left, top, right, bottom, saved.data());
    int16_t savedColour = GetColor();
    SetColor(0);
    SetFillStyle(SolidFill, 3);
    Box(left, top, right, bottom);
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
    int16_t offset = int16_t((bottom - top - e * step) / 2);
    for (int16_t j = a; j <= b; j++) {
        std::string text = GetMessage(int16_t(CurrentIssue().Messages.FixedMessageCount + j));
        if (!text.empty() && uint8_t(text[0]) == 0xD0)
            text.erase(0, 1);
        if (size == 2)
            std::replace(text.begin(), text.end(), char(0xC3), 'T');
        DrawRichText(int16_t(left + 10), int16_t(top + offset + step * (j - a)), text, size, s.MaxX, 0);
    }
    SetColor(savedColour);
    SetTextStyle(savedText.Font, savedText.Direction, savedText.CharSize);
    ShowCursor();
    // The click that opened the note must be released first, or it would close the note at once.
    // The second loop then waits for a key or a new press, and FlushKeys drops the key so that it
    // does not run as a command.
    do
        PollMouse();
    while (MouseButtons != 0 && !KeyWaiting());
    do
        PollMouse();
    while (!KeyWaiting() && MouseButtons == 0);
    FlushKeys();
    HideCursor();
    PutImage(left, top, saved.data(), CopyPut);
    ShowCursor();
}
