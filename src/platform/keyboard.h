// The BIOS keyboard and the keyboard side of the text library and of DOS.
#pragma once

#include <cstdint>
#include <string>

#include "platform/codepage.h"

struct KeyStroke {
    uint8_t Char;   // character (code page 437), 0 for an extended key
    uint8_t Scan;   // BIOS scan code
};

// Scan codes of the extended keys the reader uses (as DOS reports them after a 0).
enum : uint8_t {
    ScanF1 = 0x3B, ScanF2, ScanF3, ScanF4, ScanF5, ScanF6, ScanF7, ScanF8, ScanF9, ScanF10,
    ScanHome = 0x47, ScanUp = 0x48, ScanPgUp = 0x49, ScanLeft = 0x4B, ScanRight = 0x4D,
    ScanEnd = 0x4F, ScanDown = 0x50, ScanPgDn = 0x51, ScanIns = 0x52, ScanDel = 0x53,
    ScanF11 = 0x85, ScanF12 = 0x86,
};

constexpr int KeyBufferSize = 15;

// Puts a key into the type-ahead buffer (host events and the script do this); a full
// buffer drops the key as the BIOS does.
void PushKey(KeyStroke key);
// A turn of the mouse wheel: up (steps > 0) is PgUp, down is PgDn, one key a call.
void PushWheelStep(int steps);
void ClearKeyBuffer();
int KeysInBuffer();
// The 0 of an extended key has been read and its scan code is still to come.
bool KeyReadPending();

// Text library: is a key waiting? This is an idle poll (see IdlePoll).
bool KeyWaiting();
// Text library ReadKey: waits (idle polling); an extended key gives 0, then its scan code.
uint8_t ReadKey();

// DOS function 0x08: read a character without echo, waiting; extended: 0 then scan code.
uint8_t DosReadChar();
// DOS function 0x0C with 0x08: empty the buffer, then read as DosReadChar.
uint8_t DosFlushAndRead();

// BIOS interrupt 0x16 function 0x01: the waiting key without taking it; false if none.
// A plain peek: no idle poll, no script input.
bool BiosPeekKey(KeyStroke& key);

// The key that types a character: printable ASCII with its US-keyboard scan code, any
// other code page 437 character with scan code 0 (as the BIOS gives Alt+keypad input).
KeyStroke KeyOfCharacter(uint8_t c);
// The key of a script key name: Esc, Enter, Backspace, Tab, Space, Up, Down, Left,
// Right, PgUp, PgDn, Home, End, Ins, Del, F1..F12 or one printable character (UTF-8),
// optionally after "Shift+", "Ctrl+" or "Alt+" (on characters: letters, and Alt+digits).
// Names are matched whatever their case. False for a name the BIOS has no key for.
bool KeyFromName(const std::string& name, KeyStroke& key);
