// The idle polls of the virtual PC: every wait for input passes through them.
#pragma once

// One idle poll: pumps host events, charges the virtual PC's cost of a poll (0.5 ms),
// shows a finished screen, looks at the watched files and hands over the next script input. Called by KeyWaiting and
// the mouse poll; the waiting loops of the reader use those.
void IdlePoll();
// A poll that costs what an idle poll costs but hands over no script input: the mouse
// driver's poll, which the reader also calls outside its waiting loops (a mouse reset).
// Every waiting loop polls the keyboard as well, so scripts still advance there.
void HostPoll();
// What a running script does at each idle poll (platform/script.cpp sets it): hands over
// its next input.
extern void (*ScriptPollHook)();
