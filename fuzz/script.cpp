// Headless scripts: the input is a script, parsed as "--script" does.
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    std::string error;
    ParseScript(text, "fuzz.txt", commands, error);
    return 0;
}
