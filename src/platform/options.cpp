/*
 * Defines the shared Host options and caches the working directory on the first call.
 */
#include "platform/options.h"

#include <unistd.h>

HostOptions Host;

const std::string& HostStartDirectory()
{
    static std::string directory;
    if (directory.empty()) {
        char buffer[4096];
        directory = getcwd(buffer, sizeof buffer) ? buffer : ".";
    }
    return directory;
}
