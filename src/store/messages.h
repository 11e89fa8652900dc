// The message catalogue: the issue's numbered texts (fixed messages of the message chunk,
// then the loaded section's own strings).
#pragma once

#include <cstdint>
#include <string>

#include "store/fault.h"
#include "store/issuerecord.h"

constexpr int16_t PressAKeyMessage = 3;           // "Pulse una tecla para continuar"

// Loads the message chunk and builds the fixed layer from it.
IssueError LoadMessageCatalogue(Issue& issue);
// Text number k (code page 437, at most 255 characters); 0 gives the empty text.
std::string GetMessage(const Issue& issue, int16_t k);
// The same for the issue the program shows (CurrentIssue, store/currentissue.h).
std::string GetMessage(int16_t k);

// Builds the fixed layer from the first 5120 decoded bytes of the message chunk (the
// catalogue's part of LoadMessageCatalogue, usable without loading). False when the
// catalogue has more lines than the message table holds.
bool IndexCatalogue(MessageCatalogue& catalogue, const uint8_t* decoded, int count);

// Tests: the current issue's catalogue back to an empty one.
void ResetMessages();

// SettingsDir + message 79 of the current issue. The name comes from the issue: one that
// is not a plain file name (a path separator, a drive or "..") gives "", and nothing is
// written or read.
std::string SettingsFileName();
// Where a settings file is read from: SettingsDir when it holds the file, else ProgramDir
// (the issue's own copy, before a read-only issue's first save on the data drive). ""
// for message 79 when it is no plain file name.
std::string SettingsSourceName(const std::string& file);
