// Waiting and retrying: the waiting sign, and opening a file with a prompt to retry.
#pragma once

#include <cstdint>
#include <string>

// The waiting sign, drawn in exclusive-or mode; a second call at the same place removes it.
void ClockMarker(int16_t x, int16_t y);
// The waiting sign at the centre of the screen (the store's hook around a section load).
void ToggleCentreWaitingSign();
// Opens ProgramDir + name for reading into SharedFile; returns only when it is open. A
// refusal restores the text screen and ends the program with exit code 10.
void OpenWithRetry(const std::string& name);
// OpenWithRetry's prompt for a file that could not be opened: returns when the user wants
// another try, else restores the text screen and ends the program with exit code 10.
void AskToRetryOpening(const std::string& name);
// The prompt for a section file that cannot be opened (the store's hook): true to try
// again; a refusal restores the text screen first.
bool AskToRetrySectionFile();
