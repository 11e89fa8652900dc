// A file or folder dropped on the window (or named by a script's "drop"): the reader opens
// the issue it holds and adds it to the library when it next waits for a command or a
// choice on the shelf. A later drop replaces one not yet taken. The backends and the
// script give it with HostDropPath (declared with the backends' other calls in
// platform/backend.h); the reader takes it.
#pragma once

#include <string>

void HostDropPath(const std::string& path);
bool DroppedPathWaiting();
bool TakeDroppedPath(std::string& path);
