// The version of the reader and its tools, as --version shows it and the package carries it
// (cmake/install.cmake reads it from here).
#pragma once

constexpr char ProgramVersion[] = "1.0.0";
