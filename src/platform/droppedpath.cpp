/*
 * Holds one pending path: HostDropPath overwrites it, an empty path withdraws it, and
 * TakeDroppedPath hands it out once.
 */
#include "platform/droppedpath.h"

namespace {

bool PathDropped = false;
std::string DroppedPath;

}  // namespace

void HostDropPath(const std::string& path)
{
    DroppedPath = path;
    PathDropped = !path.empty();
}

bool DroppedPathWaiting() { return PathDropped; }

bool TakeDroppedPath(std::string& path)
{
    if (!PathDropped) return false;
    PathDropped = false;
    path = DroppedPath;
    return true;
}
