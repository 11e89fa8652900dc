/*
 * Keeps one constant row per adapter and answers each query by scanning the rows, the driver check
 * through the kind lookup.
 */
#include "platform/adapters.h"

const AdapterType Adapters[5] = {
    {AdapterKind::Vga, "vga", 3, false,
     AdapterBit(AdapterKind::Vga) | AdapterBit(AdapterKind::Ega) | AdapterBit(AdapterKind::Cga)},
    {AdapterKind::Ega, "ega", 3, false, AdapterBit(AdapterKind::Ega) | AdapterBit(AdapterKind::Cga)},
    {AdapterKind::Cga, "cga", 3, true, AdapterBit(AdapterKind::Cga)},
    {AdapterKind::Hercules, "hercules", 7, false, AdapterBit(AdapterKind::Hercules)},
    {AdapterKind::Pc3270, "pc3270", 7, false, AdapterBit(AdapterKind::Pc3270)},
};

const AdapterType& AdapterOf(AdapterKind kind)
{
    for (const AdapterType& a : Adapters)
        if (a.Kind == kind)
            return a;
    // Reached only for a kind without a row; the first row, VGA, stands in.
    return Adapters[0];
}

const AdapterType* FindAdapter(std::string_view name)
{
    // The match is exact, case included.
    for (const AdapterType& a : Adapters)
        if (name == a.Name)
            return &a;
    return nullptr;
}

bool AdapterRunsDriversOf(AdapterKind kind, AdapterKind driverAdapter)
{
    // One-way: EGA's Runs is 2 | 4 = 6, so 6 & 1 refuses VGA drivers, while VGA's 7 & 2 accepts
    // EGA's.
    return (AdapterOf(kind).Runs & AdapterBit(driverAdapter)) != 0;
}
