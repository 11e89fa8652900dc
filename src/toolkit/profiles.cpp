#include "toolkit/profiles.h"

#include <algorithm>
#include <cstring>

// Line heights: 20 rows from 400 lines on (16 plus the 4 the taller body font needs), 15 on
// 350, and on 200 lines one row less than a twentieth of the page area between the bars
// (a "T" of the small font would leave a line's accents on the letters above; a
// full twentieth puts the first line's accents on the header bar).
const AdapterProfile AdapterProfiles[8] = {
    // name       adapter                driver          mode        width height max aspect palette             bar line mulY dialog detected plain shelf
    {"vga",      AdapterKind::Vga,      VgaDriver,      VgaMed,     640, 350, 15, 7750,  PaletteKind::Dac,        16, 15, 16, true,  false, true, true},
    {"vgaV",     AdapterKind::Vga,      VgaDriver,      VgaHi,      640, 480, 15, 10000, PaletteKind::Dac,        16, 20, 18, true,  true,  false, true},
    {"vga200",   AdapterKind::Vga,      VgaDriver,      VgaLo,      640, 200, 15, 4167,  PaletteKind::Dac,        9,  8,  10, true,  false, false, true},
    {"ega",      AdapterKind::Ega,      EgaDriver,      EgaHi,      640, 350, 15, 7750,  PaletteKind::Registers,  16, 15, 16, false, true,  true, true},
    {"ega200",   AdapterKind::Ega,      EgaDriver,      EgaLo,      640, 200, 15, 4167,  PaletteKind::Registers,  9,  8,  10, false, false, false, true},
    {"cga",      AdapterKind::Cga,      CgaDriver,      CgaHi,      640, 200, 1,  4167,  PaletteKind::Foreground, 9,  8,  10, false, true,  true, true},
    {"hercules", AdapterKind::Hercules, HercMonoDriver, HercMonoHi, 720, 348, 1,  7500,  PaletteKind::Fixed,      16, 15, 16, false, true,  true, true},
    {"pc3270",   AdapterKind::Pc3270,   Pc3270Driver,   Pc3270Hi,   720, 350, 1,  7500,  PaletteKind::Fixed,      16, 15, 16, false, true,  true, false},
};

const AdapterProfile* FindProfile(int16_t driver, int16_t mode)
{
    for (const AdapterProfile& p : AdapterProfiles)
        if (p.Driver == driver && p.Mode == mode)
            return &p;
    return nullptr;
}

const AdapterProfile* FindProfile(const char* name)
{
    for (const AdapterProfile& p : AdapterProfiles)
        if (std::strcmp(p.Name, name) == 0)
            return &p;
    return nullptr;
}

const AdapterProfile* DetectedProfile(AdapterKind adapter)
{
    for (const AdapterProfile& p : AdapterProfiles)
        if (p.Adapter == adapter && p.Detected)
            return &p;
    return nullptr;
}

int16_t HighestMode(int16_t driver)
{
    int16_t highest = -1;
    for (const AdapterProfile& p : AdapterProfiles)
        if (p.Driver == driver)
            highest = std::max(highest, p.Mode);
    return highest;
}

int16_t ReaderMode(int16_t driver, int16_t detectedMode, bool wantDetected)
{
    if (!wantDetected)
        for (const AdapterProfile& p : AdapterProfiles)
            if (p.Driver == driver && p.PlainStart)
                return p.Mode;
    return detectedMode;
}

bool HasModeChoice(int16_t driver)
{
    const AdapterProfile* detected = nullptr;
    const AdapterProfile* plain = nullptr;
    for (const AdapterProfile& p : AdapterProfiles) {
        if (p.Driver != driver)
            continue;
        if (p.Detected)
            detected = &p;
        if (p.PlainStart)
            plain = &p;
    }
    return detected != nullptr && plain != nullptr && detected != plain;
}
