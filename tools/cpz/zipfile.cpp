// The classic zip format without its 64-bit extension: local header and data for each
// member, then the central directory and its end record. A member is deflated (raw deflate,
// method 8) unless that would not make it smaller, or it must be stored (method 0).
#include "zipfile.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Members use one of these two methods. MakeZip writes the chosen number into both the local
// header and the directory entry, and the two must agree.
constexpr uint16_t MethodStored = 0, MethodDeflated = 8;
constexpr uint16_t VersionNeeded = 20;              // 2.0: deflate and folders
// The high byte, 3, names Unix as the host system and the low byte is version 2.0. Readers need
// that host number to take the upper half of the external attributes as a mode.
constexpr uint16_t MadeByUnix = (3 << 8) | 20;      // the external attributes are Unix modes
constexpr uint32_t RegularFileMode = 0100644;
constexpr uint16_t Utf8Names = 1 << 11;
// Sizes and offsets are 32-bit fields, so this is the largest value they hold. It is 64 bits wide
// itself, so comparisons with it don't narrow the other side.
constexpr uint64_t MaxZipBytes = std::numeric_limits<uint32_t>::max();

// Low byte first, as zip fields require: through Put32, 0x04034B50 becomes 50 4B 03 04. Bits above
// the low 16 are dropped, so MakeZip checks counts and name lengths beforehand.
void Put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(Bytes& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Negative window bits give raw deflate, without the zlib header and checksum that a zip member
// must not have. The buffer is sized with deflateBound so that one Z_FINISH call can complete,
// then cut to the bytes written. Any result but Z_STREAM_END is a failure, on which MakeZip stores
// the member instead.
bool Deflate(const Bytes& in, Bytes& out)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    out.resize(deflateBound(&z, uLong(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return result == Z_STREAM_END;
}

// The DOS time and date fields: two-second steps, years from 1980.
void DosTime(std::time_t when, uint16_t& time, uint16_t& date)
{
    std::tm t{};
    gmtime_r(&when, &t);
    // The year has seven bits, 0 to 127 from 1980. Only the year is clamped: 15 June 1975 becomes
    // 15 June 1980.
    const int year = std::clamp(t.tm_year + 1900, 1980, 2107);
    // Hours start at bit 11, minutes at bit 5: 13:45:31 gives 26624 + 1440 + 15 = 28079, and reads
    // back as 13:45:30.
    time = uint16_t(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    date = uint16_t((year - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

// What the first loop of MakeZip keeps for the directory loop. Size is the unpacked size. Data
// stays empty for a stored member, whose bytes are then taken from the ZipMember itself.
struct Packed {
    uint16_t Method = MethodStored;
    uint32_t Crc = 0, Size = 0, Offset = 0;
    Bytes Data;
};

} // namespace

// The first loop writes headers and data, the second repeats the fields in the directory with each
// member's offset. A failure after the count check can leave a partial archive in the output, so
// use it only on true. Duplicate names are not looked for, and an empty list gives just the
// 22-byte end record.
bool MakeZip(const std::vector<ZipMember>& members, std::time_t when, Bytes& archive, std::string& error)
{
    if (members.size() > 0xFFFF) {
        error = "more than 65535 files for one zip archive";
        return false;
    }
    uint16_t time = 0, date = 0;
    DosTime(when, time, date);
    archive.clear();
    std::vector<Packed> packed(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        const ZipMember& m = members[i];
        Packed& p = packed[i];
        // The size limit must be checked before the casts to uInt and uint32_t below, which would
        // otherwise cut a larger size short.
        if (m.Name.empty() || m.Name.size() > 0xFFFF || m.Data.size() > MaxZipBytes) {
            error = m.Name + ": no name, or too large for a zip archive";
            return false;
        }
        // The CRC covers the unpacked bytes whichever method is used.
        p.Crc = uint32_t(crc32(crc32(0, nullptr, 0), m.Data.data(), uInt(m.Data.size())));
        p.Size = uint32_t(m.Data.size());
        // A failed, equal or larger result is cleared, so non-empty Data means deflated on the
        // next line. An empty member deflates to a few bytes, more than its 0, and is therefore
        // stored.
        if (!m.Stored && (!Deflate(m.Data, p.Data) || p.Data.size() >= m.Data.size())) p.Data.clear();
        if (!p.Data.empty()) p.Method = MethodDeflated;
        const Bytes& data = p.Method == MethodDeflated ? p.Data : m.Data;
        // 30 is the fixed part of a local header. Checking before anything is written keeps every
        // offset within 32 bits.
        if (archive.size() + 30 + m.Name.size() + data.size() > MaxZipBytes) {
            error = "the files pass 4 GiB, the most one zip archive holds";
            return false;
        }
        // The cast matters where char is signed: bytes from 128 up would be negative and pass as
        // ASCII.
        const bool ascii = std::all_of(m.Name.begin(), m.Name.end(), [](char c) { return uint8_t(c) < 128; });
        p.Offset = uint32_t(archive.size());
        Put32(archive, 0x04034B50);
        Put16(archive, VersionNeeded);
        Put16(archive, ascii ? 0 : Utf8Names);
        Put16(archive, p.Method);
        Put16(archive, time);
        Put16(archive, date);
        Put32(archive, p.Crc);
        Put32(archive, uint32_t(data.size()));
        Put32(archive, p.Size);
        Put16(archive, uint32_t(m.Name.size()));
        Put16(archive, 0);   // no extra field
        archive.insert(archive.end(), m.Name.begin(), m.Name.end());
        archive.insert(archive.end(), data.begin(), data.end());
    }
    const size_t directory = archive.size();
    for (size_t i = 0; i < members.size(); ++i) {
        const ZipMember& m = members[i];
        const Packed& p = packed[i];
        const bool ascii = std::all_of(m.Name.begin(), m.Name.end(), [](char c) { return uint8_t(c) < 128; });
        // Each entry has 46 fixed bytes before its name. Flags, method, times, CRC and sizes must
        // match the member's local header.
        Put32(archive, 0x02014B50);
        Put16(archive, MadeByUnix);
        Put16(archive, VersionNeeded);
        Put16(archive, ascii ? 0 : Utf8Names);
        Put16(archive, p.Method);
        Put16(archive, time);
        Put16(archive, date);
        Put32(archive, p.Crc);
        Put32(archive, uint32_t(p.Method == MethodDeflated ? p.Data.size() : m.Data.size()));
        Put32(archive, p.Size);
        Put16(archive, uint32_t(m.Name.size()));
        Put16(archive, 0);   // extra field
        Put16(archive, 0);   // comment
        Put16(archive, 0);   // disk
        Put16(archive, 0);   // internal attributes
        // The mode sits in the upper 16 bits: 0100644 is 0x81A4, so the field is 0x81A40000.
        Put32(archive, RegularFileMode << 16);
        Put32(archive, p.Offset);
        archive.insert(archive.end(), m.Name.begin(), m.Name.end());
    }
    // The first loop didn't count the directory, so the total is checked again here, with the 22
    // bytes of the end record.
    if (archive.size() + 22 > MaxZipBytes) {
        error = "the files pass 4 GiB, the most one zip archive holds";
        return false;
    }
    // Taken before the end record is appended, which is not part of the directory.
    const size_t directorySize = archive.size() - directory;
    Put32(archive, 0x06054B50);
    Put16(archive, 0);   // this disk
    Put16(archive, 0);   // the directory's disk
    Put16(archive, uint32_t(members.size()));
    Put16(archive, uint32_t(members.size()));
    Put32(archive, uint32_t(directorySize));
    Put32(archive, uint32_t(directory));
    Put16(archive, 0);   // no comment
    return true;
}
