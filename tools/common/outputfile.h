// Files the tools read and write on the host. An output is written to a new file beside its
// name, flushed to the disk and renamed over the name, so the name holds the old file or the
// whole new one, never a part; what stands at the name is replaced, never written through.
// An input is opened without waiting (a FIFO never blocks) and read only when it is a
// regular file no larger than the caller allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

// The errors say what went wrong and leave naming the file to the caller.
//
// Writes `size` bytes to `path`. False with the reason in `error` when an
// existing name is not a regular file (a symbolic link, even to a regular file, a FIFO, a
// device, a directory), or when a write, the flush or the rename fails; the name is then
// untouched and no temporary file is left. A replaced file keeps its permissions.
bool WriteOutputFile(const std::string& path, const void* data, size_t size, std::string& error);
// The file's bytes in pieces, one after another (a header and its data, without a copy).
bool WriteOutputFile(const std::string& path, std::initializer_list<std::span<const uint8_t>> pieces, std::string& error);
bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& data, std::string& error);
bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error);

// Writes files (name, bytes) into `dir`, made with its parents when missing. Every name is
// checked before the first file is written, so that a name that cannot be an output leaves
// the directory as it was. The error here names the file.
bool WriteOutputFiles(const std::string& dir, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                      std::string& error);

// Why `path` cannot be an output name ("" when it can: absent, or a regular file).
std::string OutputNameProblem(const std::string& path);

// Reads the whole of `path` (a regular file, followed through symbolic links) of at most
// `limit` bytes. False with the reason in `error` when it cannot be opened, is not a
// regular file, or is larger than `limit` (said with its size, before anything is read).
bool ReadInputFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& out, std::string& error);
