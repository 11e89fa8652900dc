/*
 * Reads a packed picture through SharedFile, unpacks it into the one shared PictureBuffer and puts
 * it on the screen, whole or pixel by pixel. PlacePicture calls LoadPicture twice, first for the
 * size and then to draw at the position worked out from it; LoadPicture reads, adapts, frames and
 * draws, and hands one-bit transitions to DrawBitmapPicture. The buffer's first two words steer
 * every step, so operations that change the height rewrite the header in place and their order
 * matters. An empty buffer means that no picture is held.
 */
#include "toolkit/pictures.h"

#include <algorithm>

#include "base/state.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/waiting.h"
#include "toolkit/widgets.h"

std::vector<uint8_t> PictureBuffer;
uint32_t PictureLength = 0;

namespace {

// Low byte first: bytes 7F 02 give 639. There is no range check here, so callers first make sure
// that the buffer holds at least the four header bytes.
uint16_t BufferWord(uint32_t at)
{
    return uint16_t(PictureBuffer[at] | PictureBuffer[at + 1] << 8);
}

void SetBufferWord(uint32_t at, uint16_t w)
{
    PictureBuffer[at] = uint8_t(w);
    PictureBuffer[at + 1] = uint8_t(w >> 8);
}

// The header's image with `planes` planes a row lies inside the buffer: anything else
// (a damaged or foreign picture) is not drawn rather than read past the buffer's end.
bool ImageFits(int planes)
{
    if (PictureBuffer.size() < 4) return false;
    // The header stores width - 1, so adding 8 before the division rounds the real width up to
    // whole bytes: 639 (640 pixels) gives 80, 640 gives 81. A 640 x 350 image needs 28004 bytes
    // with one plane and fits; with four planes it needs 112004 and is refused.
    uint64_t n = (uint64_t(BufferWord(0)) + 8) / 8;
    uint64_t rows = uint64_t(BufferWord(2)) + 1;
    return 4 + n * uint64_t(planes) * rows <= PictureBuffer.size();
}

bool KeyIsWaiting()
{
    KeyStroke k;
    return BiosPeekKey(k);
}

// The picture's place in its file: offset and packed size. False when the number names
// no picture of the store.
bool FindPicture(const std::string& name, int handle, int16_t number, int32_t& offset, int32_t& size)
{
    const IssueDirectoryRecord& d = CurrentIssue().Directory;
    uint16_t error = 0;
    if (number <= 0) {
        offset = 0;
        size = DosFileSize(handle, &error);
        if (error) RunTimeError(error, PlaceUnpackRead);
        return true;
    }
    // The size is read from entry number + 1, so that entry must exist too: with 20 slots the
    // highest usable number is 19.
    if (number + 1 > d.PictureSlots || number + 1 > MaxPictureSlots) return false;
    bool archive = !(name.size() >= 7 && name.substr(4, 3) == GetMessage(130));
    uint32_t at = archive && d.ArchiveMode == 1 ? PictureAreaBase(d) : 0;
    // The table holds sizes, not offsets, so the place is the sum of entries 1 to number, and the
    // next entry is the picture's own size. With entries 100, 40, 60 from index 1, picture 2
    // starts at 140 and is 60 bytes long.
    for (int k = 1; k <= number; ++k)
        at += d.PictureTable[k];
    offset = int32_t(at);
    size = d.PictureTable[number + 1];
    return true;
}

// Unpacks picture `number` of file `name` (its first bytes only when headerOnly) into a
// fresh buffer. False when the name is refused or names no picture.
bool ReadPicture(const std::string& name, int16_t number, bool headerOnly)
{
    if (!SafePictureName(name)) return false;
    OpenWithRetry(IssueFileName(CurrentIssue(), name));
    int32_t offset = 0, size = 0;
    bool found = FindPicture(name, SharedFile, number, offset, size);
    if (found) {
        // The buffer gets its full size whatever the picture's length, with zeros behind the data.
        // ImageFits therefore measures against this capacity, while PictureLength tells how much
        // was really unpacked.
        PictureBuffer.assign(PictureBufferSize, 0);
        UnpackSource source;
        source.Mode = UnpackMode::Stream;
        source.Handle = SharedFile;
        source.Start = offset;
        bool overflow = false;
        uint16_t readError = 0;
        uint32_t limit = headerOnly ? 9 : uint32_t(size) + 1;
        PictureLength = Unpack(limit, PictureBuffer.data(), PictureBufferSize, source, &overflow, &readError);
        if (readError) RunTimeError(readError, PlaceUnpackRead);
    }
    uint16_t error = 0;
    // Reached with or without a picture found, so the file does not stay open when the number is
    // refused.
    DosClose(SharedFile, &error);
    SharedFile = -1;
    return found;
}

} // namespace

// Also refuses an empty name and a drive colon; a single dot is allowed, so "a.b" passes and
// "a..b" does not. ReadPicture asks this before it builds the file name.
bool SafePictureName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

void FreePicture()
{
    // Clearing the buffer is what marks the picture as gone: LoadPicture tests for emptiness
    // before it draws a kept picture.
    PictureBuffer.clear();
    PictureBuffer.shrink_to_fit();
    PictureLength = 0;
}

void PictureCaption(int planes)
{
    if (PictureBuffer.size() < 4) return;
    uint32_t n = (uint32_t(BufferWord(0)) + 8) / 8;
    // Skips the 4 header bytes, the pixel rows and the 2 unused bytes. The place depends on the
    // height word, so this must run before HalveRows or SelectPlane changes it.
    uint64_t at = 6 + uint64_t(n) * uint64_t(planes) * (uint64_t(BufferWord(2)) + 1);
    // The caption replaces whatever the text held (a file name, on the way here).
    ElementText.clear();
    // The end mark 13 is compared as stored, before the complement; a stored BE hex becomes "A".
    // PictureLength stops a caption without an end mark, and characters beyond PictureCaptionMax
    // are dropped.
    for (; at < PictureLength && PictureBuffer[at] != 13; ++at)
        if (ElementText.size() < size_t(PictureCaptionMax))
            ElementText.push_back(char(~PictureBuffer[at]));
}

void HalveRows(int planes)
{
    if (PictureBuffer.size() < 4) return;
    uint32_t rowBytes = (uint32_t(BufferWord(0)) + 8) / 8 * uint32_t(planes);
    uint16_t h0 = BufferWord(2);
    if (h0 < 2) return;   // one or two rows: the halved height would not exist
    uint32_t rows = h0 / 2;   // the new height h0 div 2 - 1, plus one
    for (uint32_t r = 0; r < rows; ++r) {
        // Keeps the odd rows 1, 3, 5 and so on. With height word 9 (ten rows), rows 1, 3, 5 and 7
        // move to 0 to 3 and the word becomes 3. The target lies before the source, so no row is
        // overwritten before it is read.
        uint64_t from = 4 + uint64_t(2 * r + 1) * rowBytes;
        if (from + rowBytes > PictureBuffer.size()) break;
        std::copy_n(PictureBuffer.begin() + long(from), rowBytes, PictureBuffer.begin() + long(4 + r * rowBytes));
    }
    SetBufferWord(2, uint16_t(h0 / 2 - 1));
}

// Turns a four-plane image into a one-plane image inside the same buffer, taking every second row
// on a short screen. Afterwards the header describes one plane a row, so the other planes are lost
// and a later check must use ImageFits(1).
void SelectPlane(int plane)
{
    if (PictureBuffer.size() < 4 || plane < 0 || plane > 3) return;
    uint32_t n = (uint32_t(BufferWord(0)) + 8) / 8;
    uint32_t h0 = BufferWord(2);
    bool tall = !IsShortScreen();
    uint32_t newH0 = tall ? h0 : h0 / 2;
    if (4 * newH0 > 32763) return;
    uint32_t rows = tall ? h0 + 1 : (h0 + 2) / 2;
    for (uint32_t r = 0; r < rows; ++r) {
        uint64_t source = tall ? r : 2 * r;
        // Each picture row holds four plane rows of n bytes. For plane 2 and n = 80, row 1 is read
        // at 4 + 6 * 80 = 484 and written at 84, on a tall screen.
        uint64_t from = 4 + (source * 4 + uint64_t(plane)) * n;
        if (from + n > PictureBuffer.size()) break;
        std::copy_n(PictureBuffer.begin() + long(from), n, PictureBuffer.begin() + long(4 + r * n));
    }
    SetBufferWord(2, uint16_t(newH0));
}

void DrawBitmapPicture(int16_t x, int16_t y, bool clear, bool invert, int16_t ink, int16_t paper, int16_t order)
{
    const ScreenMetricsType& s = ScreenMetrics;
    bool colourRows = order == 100 || order == 101;
    if (!ImageFits(colourRows ? 4 : 1)) return;
    const int W = BufferWord(0) + 1, H = BufferWord(2) + 1;
    const int n = (W + 7) / 8;
    // The viewport ends with the picture (and at line 199 for the halved views of a
    // colour image); its origin stays at the screen's, so positions below are absolute.
    int right = std::min(x + W, int(s.MaxX));
    int bottom = std::min(y + H, int(s.MaxY));
    if (IsShortScreen() && order > 100) bottom = std::min(bottom, 199);
    if (right < 0 || bottom < 0) return;
    SetViewPort(0, 0, int16_t(right), int16_t(bottom), true);
    // With clear set, inverting gives the same picture by the opposite route: the area is filled
    // with ink and the 0 bits are plotted in paper. Without clear it decides which pixels keep the
    // old background: the 0 bits normally, the 1 bits when inverted.
    int16_t fill = invert ? ink : paper;
    int16_t plot = invert ? paper : ink;
    if (clear) {
        SetFillStyle(SolidFill, fill);
        Bar(x, y, int16_t(x + W), int16_t(y + H));
    }
    const uint8_t* data = PictureBuffer.data() + 4;
    auto pixel = [&](int c, int r) {
        if (c < 0 || r < 0 || c >= W || r >= H) return;
        bool bit = (data[r * n + c / 8] >> (7 - c % 8)) & 1;
        if (bit != invert) PutPixel(int16_t(x + c), int16_t(y + r), plot);
    };
    // An order without a case here plots nothing; at most the cleared area is left.
    switch (order) {
    case 1: {
        // Each row goes out as an image one pixel high. On a colour screen the same bits are
        // repeated in all four planes, so pixels come out as colour 15 or 0; ink, paper and invert
        // have no effect in this order.
        int planes = IsTwoColour() ? 1 : 4;
        std::vector<uint8_t> row(4 + size_t(n) * size_t(planes));
        row[0] = uint8_t(W - 1);
        row[1] = uint8_t((W - 1) >> 8);
        row[2] = row[3] = 0;
        for (int r = 0; r < H; ++r) {
            for (int p = 0; p < planes; ++p)
                std::copy_n(data + r * n, n, row.begin() + 4 + p * n);
            PutImage(x, int16_t(y + r), row.data(), CopyPut);
        }
        break;
    }
    case 2:
        for (int r = 0; r < H; ++r)
            for (int c = 0; c < W; ++c) pixel(c, r);
        break;
    case 3:
        for (int r = H - 1; r >= 0; --r) {
            // Rows are skipped while a key waits, so a keystroke cuts the transition short and
            // leaves the picture incomplete.
            if (KeyIsWaiting()) continue;
            for (int c = 0; c < W; ++c) pixel(c, r);
        }
        break;
    case 4:
        for (int c = 0; c < W; ++c)
            for (int r = 0; r < H; ++r) pixel(c, r);
        break;
    case 9:
        // Closes in from both sides. With an odd width the middle column is plotted twice: for W =
        // 5, c = 2 gives column 2 both times.
        for (int c = 0; c <= (W - 1) / 2; ++c)
            for (int r = 0; r < H; ++r) {
                pixel(c, r);
                pixel(W - 1 - c, r);
            }
        break;
    case 13: {
        // Rings grow from the middle outwards, d being the distance from the edge. Each ring runs
        // clockwise from its top left corner, and d = 0 is the outline of the picture. Starting at
        // half the shorter side makes sure the centre is covered.
        int R = H - 1 < W - 1 ? H / 2 : W / 2;
        for (int d = R; d >= 0; --d) {
            for (int c = d; c <= W - 1 - d; ++c) pixel(c, d);
            for (int r = d + 1; r <= H - 1 - d; ++r) pixel(W - 1 - d, r);
            for (int c = W - 1 - d; c >= d + 1; --c) pixel(c, H - 1 - d);
            for (int r = H - 1 - d; r >= d + 1; --r) pixel(d, r);
        }
        break;
    }
    case 15:
    case 16:
    case 17: {
        int M = std::max(W - 1, H - 1);
        // Diagonals have a constant c + r. One corner alone needs sums up to W + H - 2, which 2 *
        // M covers; order 16 works from two opposite corners, so M each is enough. For 8 x 4
        // pixels M is 7, and the longest sum is 10.
        int last = order == 16 ? M : 2 * M;
        for (int sum = 0; sum <= last; ++sum)
            for (int c = std::min(sum, W - 1); c >= 0; --c) {
                int r = sum - c;
                if (r >= H) break;
                if (order != 17) pixel(c, r);
                if (order != 15) pixel(W - 1 - c, H - 1 - r);
            }
        break;
    }
    case 100:
    case 101: {
        // Here i counts plane rows, four to a picture row. Order 100 takes plane 2 of every row: i
        // = 6 is picture row 1, drawn at y + 1. Order 101 takes plane 0 of every second row: i =
        // 16 is picture row 4, drawn at y + 2, which halves the height.
        int every = order == 100 ? 4 : 8, which = order == 100 ? 2 : 0;
        for (int i = which; i < 4 * H; i += every) {
            if (KeyIsWaiting()) continue;
            for (int c = 0; c < W; ++c) {
                bool bit = (data[i * n + c / 8] >> (7 - c % 8)) & 1;
                if (bit != invert) PutPixel(int16_t(x + c), int16_t(y + i / every), plot);
            }
        }
        break;
    }
    }
}

void PictureBorder(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pattern)
{
    int16_t saved = GetColor();
    for (int d = 9; d >= 2; --d) {
        int bit = d - 2;
        // Stops once this bit and all lower ones are 0; leading zeros still draw black rings.
        // Pattern 29 (00011101) gives black at distances 9 to 7, white at 6 to 4, black at 3 and
        // white at 2.
        if ((pattern & ((2 << bit) - 1)) == 0) break;
        SetColor((pattern >> bit) & 1 ? 15 : 0);
        Rectangle(int16_t(x1 - d), int16_t(y1 - d), int16_t(x2 + d - 1), int16_t(y2 + d - 1));
    }
    SetColor(saved);
}

void LoadPicture(const std::string& name, int16_t& width, int16_t& height, bool centre, bool halve,
                 bool adapterFormat, bool clear, bool invert, int16_t border, int16_t ink, int16_t paper,
                 int16_t mode, int16_t keep, int16_t putMode, int16_t variant, int16_t quarter,
                 int16_t number, bool hasCaption)
{
    const ScreenMetricsType& s = ScreenMetrics;
    if (mode == RawPicture) {
        // Into the buffer an earlier call kept; the file is taken whole.
        if (PictureBuffer.empty() || !SafePictureName(name)) return;
        std::vector<uint8_t> kept;
        // The old picture is set aside so that a failed read can put it back unchanged.
        kept.swap(PictureBuffer);
        if (ReadPicture(name, 0, false)) return;
        PictureBuffer.swap(kept);
        return;
    }
    bool visible = QuarterShown(quarter);
    bool mono = IsTwoColour();
    if (variant == 1 && mono) return;
    if (variant == 2 && !IsTwoColour()) return;
    if (mono) {
        switch (variant) {
        case 3: ink = 1; paper = 0; break;
        case 4: ink = 0; paper = 1; break;
        case 5: ink = ColourScheme.Ink; paper = ColourScheme.Paper; break;
        case 6: ink = ColourScheme.Paper; paper = ColourScheme.Ink; break;
        }
    }
    FillSettingsType fill;
    GetFillSettings(&fill);
    int16_t colour = GetColor();
    // The mode may be replaced by ColourPicture below, but the height reported to the caller
    // depends on the mode asked for.
    int16_t requested = mode;
    int planes = mode < 100 ? 1 : 4;
    if (keep < KeepNone || keep > DrawKept) return;
    bool held = false;
    if (keep <= KeepLoaded) {
        held = ReadPicture(name, number, mode == SizeOnly);
        if (held) {
            // The caption is taken first, because it is located by the unhalved height.
            if (hasCaption) PictureCaption(planes);
            if (halve && IsShortScreen()) HalveRows(planes);
        }
    } else {
        held = !PictureBuffer.empty();
    }
    if (!held) {
        // A refused name or a number beyond the store: nothing to draw.
        width = height = 0;
        if (keep == KeepNone || keep == DrawKeptFree) FreePicture();
        return;
    }
    int16_t w0 = int16_t(BufferWord(0)), h0 = int16_t(BufferWord(2));
    int16_t x = width, y = height;
    if (centre) {
        x = int16_t((s.MaxX - w0) / 2);
        y = int16_t((s.MaxY - h0) / 2);
    }
    int16_t drawnHeight = h0;
    if (mode > 100) {
        if (!IsTwoColour()) mode = ColourPicture;
        if (IsShortScreen()) drawnHeight = int16_t(h0 / 2);
    }
    // The corners are moved in by one pixel at the top left, which balances the shorter reach at
    // the right and bottom. The ring at distance 2 then lies one pixel outside the picture on all
    // four sides.
    if (border != 0) PictureBorder(int16_t(x + 1), int16_t(y + 1), int16_t(x + w0), int16_t(y + drawnHeight), border);
    bool draws = keep == KeepNone || keep == KeepDrawn || keep == DrawKeptFree || keep == DrawKept;
    if (visible && draws && mode != SizeOnly) {
        if (!IsTwoColour() && mode == ColourPicture) {
            if (ImageFits(4)) PutImage(x, y, PictureBuffer.data(), putMode);
        } else if (mono && (adapterFormat || (mode >= 110 && mode <= 113))) {
            // Modes 110 to 113 choose planes 0 to 3; the image is cut down to that plane before it
            // is checked and drawn as one plane.
            if (mode >= 110 && mode <= 113) SelectPlane(mode - 110);
            if (ImageFits(1)) PutImage(x, y, PictureBuffer.data(), putMode);
        } else {
            DrawBitmapPicture(x, y, clear, invert, ink, paper, mode);
        }
    }
    width = w0;
    height = requested == HalfColourPicture || requested == HalfColourOnlyColour ? int16_t(h0 / 2) : h0;
    if (keep == KeepNone || keep == DrawKeptFree) FreePicture();
    SetColor(colour);
    SetFillStyle(fill.Pattern, fill.Color);
    // DrawBitmapPicture narrows the viewport to the picture, so the full screen is set again for
    // later drawing.
    SetViewPort(0, 0, s.MaxX, s.MaxY, true);
}

void PlacePicture(std::string name, int16_t mode, uint32_t colours, uint8_t align, bool adapterFormat,
                  bool halve, bool clear, const std::string& caption, int16_t number)
{
    const ScreenMetricsType& s = ScreenMetrics;
    if (KeyIsWaiting()) return;
    if (ZoomView) {
        bool secondHalf = ZoomFirstLine == 11;
        // In the enlarged view, "i", "c" and "f" appear only with column 1 and "d" only with
        // column 2, all in the first half. This return comes before the cursor is hidden or
        // colours change, so nothing has to be restored.
        bool out = (align == 'd' && ZoomColumn == 1) || (align == 'i' && ZoomColumn == 2) ||
                   (align == 'i' && ZoomColumn == 1 && secondHalf) ||
                   (align == 'd' && ZoomColumn == 2 && secondHalf) ||
                   ((align == 'c' || align == 'f') && (ZoomColumn == 2 || secondHalf)) || align == 'e';
        if (out) return;
    }
    int16_t ink = int16_t(colours & 0xFFFF), paper = int16_t(colours >> 16);
    HideCursor();
    int16_t colour = GetColor(), font = CurrentFont;
    FillSettingsType fill;
    GetFillSettings(&fill);
    int16_t bx = align == 'd' ? int16_t(s.MaxX - s.MaxX / 4 - 8)
                 : align == 'i' ? int16_t(s.MaxX / 4 - 8)
                                : int16_t(s.CentreX - 8);
    ClockMarker(bx, int16_t(s.CentreY - 8));
    SelectFont(4, 0, 0);
    bool placeholder = name.empty() || name == " ";
    int16_t w = 120, h = 120;
    if (!placeholder)
        LoadPicture(name, w, h, false, halve, adapterFormat, clear, false, 0, 0, 0, SizeOnly, KeepNone, 0, 0, 0,
                    number, false);
    KeyBarShown = 0;
    // Centres the picture on its half or on the screen. For "i" with MaxX 639 and w = 199, x is
    // 159 - 99 = 60.
    int16_t x = align == 'd' ? int16_t(s.MaxX / 4 + s.CentreX - w / 2)
                : align == 'i' ? int16_t(s.MaxX / 4 - w / 2)
                               : int16_t(s.CentreX - w / 2);
    int16_t y = int16_t(s.CentreY - h / 2 - (align == 'f' ? ScaleY(6) : 0));
    if (ZoomView && PageZoomable && align == 'i') x = int16_t(x + 50);
    bool captioned = !placeholder && number != 16 && number != 19;
    std::string text;
    if (captioned) text = caption;
    if (placeholder) {
        Box(x, y, int16_t(x + 120), int16_t(y + 120));
        SetColor(IsTwoColour() ? 0 : 11);
        DrawCentredText("IMAGEN EN", 0, int16_t(s.CentreY - 20), int16_t(x + 60));
        DrawCentredText(name == " " ? "COLORES" : "DISCO 2", 0, s.CentreY, int16_t(x + 60));
    } else {
        bool colourImage = mode >= 100;
        // LoadPicture overwrites its position arguments with the size, so copies are passed; x and
        // y are still needed for the caption.
        int16_t px = x, py = y;
        LoadPicture(name, px, py, false, colourImage ? false : halve, colourImage ? true : adapterFormat,
                    colourImage ? true : clear, true, 29, ink, paper, mode, KeepNone, 0, 0, 0, number,
                    text == "n");
    }
    // A caption "n" asks for the one stored in the picture, which the load above has put into
    // ElementText. It must be fetched after that call.
    if (text == "n") text = ElementText;
    if (text != "-" && text != " " && !text.empty()) {
        std::string run(1, ' ');
        run.append(text).push_back(' ');
        SetFillStyle(SolidFill, 15);
        SetColor(0);
        int16_t hw = int16_t(RichTextWidth(run) / 2);
        // The frame is centred under the picture and starts on its last row, since h is the height
        // less one.
        int16_t cx = int16_t(x + w / 2), cy = int16_t(y + h);
        // The letters stand two rows inside the caption's frame, their descenders too.
        constexpr int16_t Inside = 2;
        int16_t bottom = int16_t(cy + TextHeight("T") + 4 + 2 * Inside);
        Bar(int16_t(cx - hw - 2), cy, int16_t(cx + hw + 2), bottom);
        Rectangle(int16_t(cx - hw - 2), cy, int16_t(cx + hw + 2), bottom);
        DrawRichText(int16_t(cx - hw), int16_t(cy + Inside - FontMetrics(CurrentFont).Offset), run, CurrentFont, 0,
                     0);
    }
    SetFillStyle(fill.Pattern, fill.Color);
    SelectFont(font, 0, 0);
    SetColor(colour);
    ShowCursor();
}

void ResetPictures()
{
    FreePicture();
}
