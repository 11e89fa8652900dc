// Whether a directory of the host holds an issue the reader can open, as the reader itself
// opens one: the page in a browser asks before it keeps an issue the user gave it.
#pragma once

#include <string>

// The answer of platform/host.h's CheckIssueFolder for a host directory ("/a/b" or "/a/b/").
std::string IssueFolderCheckJson(const std::string& hostDir);
