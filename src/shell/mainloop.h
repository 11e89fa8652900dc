// The main loop: shows the current page, waits for a key, a click or the time-out, and
// turns the input into one command of the command table (shell/commands.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/state.h"
#include "platform/host.h"

void RunMainLoop();
// What a user could see of the reader's state, as a JSON object (the script's "state").
std::string ReaderStateJson();
// Returns when the page must be drawn again or the loop must end.
void WaitForCommand();
// Whether the issue has the page: the start page (-1), the contents (0), 1 to the last page,
// and the history page.
bool PageExists(int16_t page);
// The host's questions (platform/host.h): the page the loop waits on, and what a tap means.
int PageWaitingForCommand();
TapMeaning MeaningOfTapAt(int x, int y);
std::string ShownPageTextJson();
// A UTF-8 text as a JSON string, quoted and escaped, at the end of json (the host's answers).
void AppendJsonString(std::string& json, const std::string& utf8);

