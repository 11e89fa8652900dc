// The reader: the port's own options are taken off the command line, the virtual PC is
// started, and the rest goes to the reader's start-up as the DOS command line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host.h"
#include "shell/startup.h"

int main(int argc, char** argv)
{
    std::vector<std::string> dosArgs;
    std::string error;
    if (!TakePortOptions(argc, argv, dosArgs, error)) {
        std::fprintf(stderr, "reader: %s\n", error.c_str());
        return 2;
    }
    // Without --issue: the current directory if it holds the archive, else the sample issue
    // installed beside the program.
    if (Port.IssueDir.empty() && !DosFileExists("20.cpz")) {
        const std::string self = argv[0];
        const size_t slash = self.find_last_of('/');
        Port.IssueDir = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/issue";
    }
    if (!StartHost(error)) {
        std::fprintf(stderr, "reader: %s\n", error.c_str());
        return 2;
    }
    Halt(Main(dosArgs));
}
