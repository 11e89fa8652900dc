// A zip archive made in memory, each member stored or deflated with zlib, with its CRC-32:
// what an EPUB is packed in.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "store/pack.h"

struct ZipMember {
    std::string Name;          // the path inside the archive, '/' between folders
    Bytes Data;
    bool Stored = false;       // true: kept as it is (an EPUB's mimetype must be)
};

// The archive of the members in their order, each dated `when` (in UTC: the zip's DOS
// fields, 1980 .. 2107). False with the reason when a member cannot be packed or the archive
// would pass the classic format's limits (65535 members, 4 GiB).
bool MakeZip(const std::vector<ZipMember>& members, std::time_t when, Bytes& archive, std::string& error);
