// The DOS error numbers that the virtual PC's services give, and the run-time errors (the
// exit codes of a failed checked operation) that the reader reports with them.
#pragma once

#include <cstdint>

enum : uint16_t {
    ErrFileNotFound = 2, ErrPathNotFound = 3, ErrAccessDenied = 5,
    ErrDiskRead = 100, ErrDiskWrite = 101, ErrFileNotOpen = 103, ErrHeapExhausted = 203,
};
