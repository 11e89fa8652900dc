// The speaker tones a test caused, read back from the recorded port writes.
#pragma once

#include <vector>

#include "platform/ports.h"

// Frequencies of the tones started since recording began: each is the timer's mode byte
// 0xB6 on port 0x43, then the divisor's low and high bytes on port 0x42.
inline std::vector<int> Tones()
{
    std::vector<int> out;
    const auto& w = RecordedPortWrites();
    for (size_t i = 0; i + 2 < w.size(); ++i)
        if (w[i].Port == 0x43 && w[i].Value == 0xB6 && w[i + 1].Port == 0x42 && w[i + 2].Port == 0x42)
            out.push_back(1193182 / (w[i + 1].Value | w[i + 2].Value << 8));
    return out;
}
