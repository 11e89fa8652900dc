// The script of a headless run: input, waits and evidence, handed to the reader at its
// idle polls.
#pragma once

#include "platform/keyboard.h"

#include <string>
#include <vector>

enum class ScriptCommandKind { Key, Text, Typeahead, Click, Move, Wheel, Resize, Wait, Shot, State, Drop, Copy };

struct ScriptCommand {
    ScriptCommandKind Kind;
    int Line = 0;                  // line of the script it came from
    std::vector<KeyStroke> Keys;   // Key (one), Text (one per character), Typeahead
    int X = 0, Y = 0;              // Click, Move; Resize: the width and height
    int Steps = 0;                 // Wheel: steps down, negative for up
    uint16_t Buttons = 1;          // Click: 1 left, 2 right
    double Seconds = 0;            // Wait
    std::string Path;              // Shot, State, Drop, Copy's source (relative to the start directory)
    std::string Target;            // Copy: the file it replaces
};

// Parses a whole script. On the first bad line: false, and error names the file and line.
bool ParseScript(const std::string& text, const std::string& fileName,
                 std::vector<ScriptCommand>& commands, std::string& error);

// Starts running commands; relative paths of shot and state are taken from baseDir.
void StartScript(std::vector<ScriptCommand> commands, const std::string& baseDir);
void StopScript();
bool ScriptRunning();
// The script's part of an idle poll: once the previous input has been consumed (no key in
// the buffer, no click unseen) the next input is handed over; waits and evidence that
// come before it are done first. A script that is used up ends the run (exit code 125).
void RunScriptStep();

// The reader's state as a JSON object, written by the shell for the "state" script
// command. The shell installs it at start-up; without it the state is "{}".
extern std::string (*DescribeReaderState)();
