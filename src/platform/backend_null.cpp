// The backend of a host without display or audio device: headless runs, the tools and the
// tests. Nothing is shown and nothing is heard; the virtual PC keeps its own time.
#include "platform/backend.h"

#include <chrono>
#include <thread>

bool OpenDisplay(std::string& error)
{
    error = "this program has no window; run it with --headless and a --script";
    return false;
}

void CloseDisplay() {}
bool DisplayOpen() { return false; }
void PumpDisplayEvents() {}
void ResizeDisplay(int, int) {}
void ShowPicture(const uint32_t*, int, int, uint32_t, bool) {}

void WaitHost(int microseconds)
{
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

bool StartAudioOutput() { return false; }
void StopAudioOutput() {}
bool OpenAudioStream(int, int, AudioFill) { return false; }
void CloseAudioStream() {}
void LockAudioStream() {}
void UnlockAudioStream() {}
