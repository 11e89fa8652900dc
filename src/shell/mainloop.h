// The main loop: shows the current page, waits for a key, a click or the time-out, and
// turns the input into one command of the command table (shell/commands.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/state.h"
#include "layout/drawnpage.h"

// Draws a page and keeps what it drew (ShownPage) for the input that follows.
void ShowPage(int16_t page);
const DrawnPage& ShownPage();
void RunMainLoop();
// What a user could see of the reader's state, as a JSON object (the script's "state").
std::string ReaderStateJson();
// Returns when the page must be drawn again or the loop must end.
void WaitForCommand();

