// The display adapters the virtual PC can have, one row each: what the machine itself does
// with them (its name on the command line, its text screen, which graphics drivers run on
// it). How the reader lays out its screens on each mode is the toolkit's table of adapter
// profiles (toolkit/profiles.h).
#pragma once

#include <cstdint>
#include <string_view>

enum class AdapterKind { Vga, Ega, Cga, Hercules, Pc3270 };

struct AdapterType {
    AdapterKind Kind;
    const char* Name;          // --adapter=NAME
    uint8_t TextMode;          // BIOS text mode it starts in: 3 colour, 7 monochrome
    bool Snow;                 // text memory writes show snow unless timed to the retrace
    uint8_t Runs;              // AdapterBit of every adapter whose drivers also run on it
};

constexpr uint8_t AdapterBit(AdapterKind kind)
{
    return uint8_t(1u << unsigned(kind));
}

extern const AdapterType Adapters[5];

const AdapterType& AdapterOf(AdapterKind kind);
// The adapter of a command-line name, nullptr for a name no row has.
const AdapterType* FindAdapter(std::string_view name);
// Whether the drivers written for `driverAdapter` run on the adapter `kind` (a VGA also
// runs the EGA and CGA drivers).
bool AdapterRunsDriversOf(AdapterKind kind, AdapterKind driverAdapter);
