// The tests' own issue records: a directory block read into the current issue as start-up
// reads it, and an issue opened from a directory and shown for the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "store/issue.h"

// The current issue's directory from a block; a refused block fails the test.
inline void UseDirectory(const uint8_t* block, int count)
{
    Issue& issue = CurrentIssue();
    std::string problem;
    EXPECT_TRUE(ParseDirectory(block, count, issue.Directory, &problem)) << problem;
    NameIssueFiles(issue);
}

// Opens the issue of a DOS directory and shows it until the next call (or ShowNoIssue).
inline Issue& ShowOpenedIssue(const std::string& dosDir = "")
{
    static std::unique_ptr<Issue> shown;
    IssueError error;
    std::unique_ptr<Issue> next = OpenIssue(dosDir, error);
    EXPECT_TRUE(next) << error.Text();
    SetCurrentIssue(next.get());
    shown = std::move(next);
    return CurrentIssue();
}
