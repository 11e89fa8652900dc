// The screens around the reading: the title screen (and the one-time speed measurement),
// the resume question, the help page and the suspend prompt.
#pragma once

#include <cstdint>

// The first title screen measures SpeedIndex (toolkit/screen.h): clock readings per second.

// The key that ended the title screen, or a space for a mouse button.
uint8_t TitleScreen();
// Whether the title screen is up, waiting for its key.
bool TitleScreenShown();
int16_t ReadBookmark();
// The bookmark of the settings file when the issue has its page, else NoBookmark.
int16_t SavedBookmark();
// The page reading starts at: the bookmark's when the reader says yes to the question, else -1.
int16_t StartPage();
void HelpPage();
// The DOS prompt of the start directory on the text screen; the key pressed (0 for an
// extended key).
uint8_t SuspendPrompt();
// Space in the main loop: the prompt, then back to the page or out of the program.
void Suspend();
