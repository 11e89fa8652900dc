// Watching the open issue's files (reader --watch): the idle poll looks at their times,
// sizes and inodes now and then, and a change that has settled asks the reader to reload
// the issue, so that an author sees a rebuilt archive at once.
#pragma once

#include <string>
#include <vector>

// The host files to watch, as they are now (a missing file is a state too); replaces the
// set watched before and forgets a change not yet taken.
void WatchFiles(const std::vector<std::string>& hostPaths);
// The idle poll's look (host.cpp): at most every WatchLookInterval of real time; a change
// is taken once a second look finds the files as the first did, so that a file being
// written is not read half-way. `now` looks at once and takes a change without waiting
// (a headless script that has just rewritten a file).
void LookAtWatchedFiles(bool now = false);
// Whether a change is waiting, and taking it (then false until the files change again).
bool ReloadRequested();
bool TakeReloadRequest();
// Tests: nothing watched.
void ResetFileWatch();
