// What is wrong with an issue and where: the store gives it back to its caller, and only
// a program's start-up decides what the user sees of it.
#pragma once

#include <cstdint>
#include <string>

enum class IssueFault {
    None,
    CannotOpen,   // a file of the issue is missing or cannot be opened
    Damaged,      // a file was read but its bytes break the format's limits, or a read failed
};

struct IssueError {
    IssueFault Fault = IssueFault::None;
    std::string File;      // DOS name of the file
    std::string Where;     // the table, chunk or offset
    std::string Reason;
    // The run-time error number and place the reader reports a damaged file with.
    uint16_t Number = 0;
    uint32_t Place = 0;

    bool Failed() const { return Fault != IssueFault::None; }
    // "FILE: WHERE: REASON"
    std::string Text() const
    {
        std::string t = File;
        if (!Where.empty()) t += (t.empty() ? "" : ": ") + Where;
        if (!Reason.empty()) t += (t.empty() ? "" : ": ") + Reason;
        return t;
    }
};
