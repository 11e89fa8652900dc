// The text-screen library (the 80 x 25 text screen, its colours and cursor, delays,
// speaker tones, Ctrl-Break) and the video BIOS services the reader calls.
// Everything written to the text screen is also written to standard output in UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

void TextMode(int mode);            // switch to a text mode (3, 7, or 0/1 for 40 columns)
int CurrentTextMode();              // BIOS function 0x0F, low byte of the mode
int TextColumns();                  // 80, or 40 in modes 0 and 1
void TextColor(int colour);         // foreground 0..15 (+128 blink)
void TextBackground(int colour);    // background 0..7
uint8_t TextAttr();                 // current attribute
void SetTextAttr(uint8_t attribute);
void GotoXY(int column, int row);   // 1-based
int WhereX();
int WhereY();
void ClrScr();
void ClrEol();
void WriteText(std::string_view cp437);   // at the cursor, advancing it, wrapping and scrolling
void WriteLine(std::string_view cp437);   // WriteText then end the line
void Delay(int milliseconds);             // waits as asked (virtual time when headless)
void Sound(int hertz);                    // speaker tone on
void NoSound();
void SetCtrlBreakCheck(bool on);          // the host has no Ctrl-Break: nothing to switch
bool SnowCheckNeeded();                   // the adapter needs retrace waits (CGA)

// Video BIOS function 0x1001: the border (overscan) colour, a colour index that the
// window shows through the current colours (Video.BorderColour).
void SetBorderColourRegister(int colour);

// The 4000 bytes of the text screen as the PC keeps them: character, attribute pairs.
void ReadTextScreen(uint8_t* out4000);
void WriteTextScreen(const uint8_t* in4000);

// Tests and start-up: the screen DOS leaves when it starts the program (mode 3, or 7 on
// the monochrome adapters; blank in attribute 7; cursor at column 1 of row 2).
void ResetTextScreen();
