// The reader's frame: start-up, command line, shutdown, the exit handler and the
// text-screen copy. The run's shared settings are in base/state.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/state.h"
#include "store/issue.h"

extern uint16_t DelaySeconds;        // inactivity time-out, default 300
extern bool SettingsLoaded;          // "/O" loaded the saved settings
extern uint8_t SavedTextAttr;
extern uint8_t SavedTextMode;
extern int16_t SavedCursorRow;
extern bool PagesOpened;             // the run went past the title screen to the pages

// The whole run; `args` are the DOS parameters (the reader's own options already taken off).
// Gives the exit code for a normal end (other ends leave through Halt).
int Main(const std::vector<std::string>& args);
// The hooks through which lower layers reach the shell: the store's waiting sign and
// section retry prompt, the script's reader state. Main installs them first.
void InstallHooks();
void ParseCommandLine(const std::vector<std::string>& args);
// Whether ParseCommandLine reads the parameter as one of its options (any other is ignored).
bool IsDosOption(const std::string& arg);
// dosDir (with its trailing backslash, or empty for the program directory) when files can
// be created in it; otherwise the shown issue's own folder on the data drive
// (MakeIssueDataHome, store/issuedata.h), so that a read-only issue still keeps its
// bookmark and notes. When that folder cannot be made either, dosDir stays, and its writes
// fail and are reported.
std::string WritableDir(const std::string& dosDir);
// --watch: the shown issue's archive and section files are watched (platform/filewatch.h).
void WatchIssueFiles(const Issue& issue);
// Reads the shown issue again after its files changed and stays on the page shown (the
// last page when the issue no longer has it); an issue that cannot be read now stays as it
// was, and standard error says why. Each reading is one line on standard error.
bool ReloadShownIssue();
void ExitHandler();
void SaveTextScreen();
void RestoreTextScreen();


void ResetStartup();
