// The issue the program shows, for the layers that draw, search and print it. It is set
// only by a program's start-up (the reader's shell, a tool's main, a test's fixture: see
// scripts/check-layers.sh), which owns the record; until then it is an empty issue.
#pragma once

#include "store/issuerecord.h"

Issue& CurrentIssue();
void SetCurrentIssue(Issue* issue);
