#include "platform/host.h"

// A program that has no reader state to show (a tool, a test) gets an empty object; the
// reader's shell defines the real one, which takes precedence at link time.
__attribute__((weak)) std::string DescribeReaderState()
{
    return "{}";
}
