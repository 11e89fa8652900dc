/*
 * Spends each idle poll in fixed order: host events, time charge, screen and files, script input.
 */
#include "platform/idle.h"

#include "platform/dos.h"
#include "platform/hostpoll.h"

void (*ScriptPollHook)() = nullptr;

void HostPoll()
{
    PumpHostEvents();
    ChargeTime(IdlePollCost);
}

void IdlePoll()
{
    HostPoll();
    if (HostCalls.AtIdlePoll) HostCalls.AtIdlePoll();
    if (ScriptPollHook) ScriptPollHook();
}
