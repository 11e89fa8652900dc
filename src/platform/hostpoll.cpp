#include "platform/hostpoll.h"

// Empty until the host fills it: a program without one has no window.
HostCallTable HostCalls;
