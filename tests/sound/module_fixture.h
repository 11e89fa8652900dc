// Small modules built by the tests, written into a scratch directory that is the
// virtual PC's DOS root, and a reset of everything the sound tests touch.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/dos.h"
#include "platform/ports.h"
#include "sound/devices.h"
#include "sound/player.h"
#include "sound/sequencer.h"
#include "store/messages.h"
#include "store/issue.h"

// Length, RepeatStart and RepeatLength count 16-bit words, so a Length of 8 stands for 16 sample
// bytes. The defaults describe an instrument that adds a header but no sample data.
struct FixtureInstrument {
    uint16_t Length = 0;    // words
    uint8_t Finetune = 0;
    uint8_t Volume = 64;
    uint16_t RepeatStart = 0;
    uint16_t RepeatLength = 1;
    std::vector<int8_t> Data;   // empty: bytes 0, 1, 2, ... (as signed)
};

// A module held as plain values until Bytes turns it into a file image. As it stands it is a song
// of one position that names one blank pattern.
struct FixtureModule {
    FixtureInstrument Instruments[31];
    uint8_t SongLength = 1;
    uint8_t Order[128] = {};
    std::vector<std::array<uint8_t, 1024>> Patterns = std::vector<std::array<uint8_t, 1024>>(1);

    // Packs one cell into four bytes, splitting the instrument number over two of them. Instrument
    // 17, period 428 (0x1AC), effect 12 and parameter 32 give 0x11, 0xAC, 0x1C, 0x20. The period
    // must fit 12 bits and the effect 4, or they spill into the instrument's bits.
    void Note(int pattern, int row, int channel, uint16_t period, int instrument, int effect, int param)
    {
        // Patterns added on the way to a higher number are zero-filled, so they are blank.
        if (int(Patterns.size()) <= pattern) Patterns.resize(pattern + 1);
        uint8_t* n = &Patterns[pattern][row * 16 + channel * 4];
        n[0] = uint8_t((instrument & 0x10) | (period >> 8));
        n[1] = uint8_t(period);
        n[2] = uint8_t((instrument & 0x0F) << 4 | effect);
        n[3] = uint8_t(param);
    }

    std::vector<uint8_t> Bytes() const
    {
        // The order of the parts is the file's layout: 20 title bytes, 31 headers of 30 bytes, the
        // order list, the tag, the patterns, then the samples. Words go out high byte first.
        std::vector<uint8_t> out(20, 0);
        auto word = [&](int v) { out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v)); };
        for (const FixtureInstrument& in : Instruments) {
            out.insert(out.end(), 22, 0);
            word(in.Length);
            out.push_back(in.Finetune);
            out.push_back(in.Volume);
            word(in.RepeatStart);
            word(in.RepeatLength);
        }
        out.push_back(SongLength);
        out.push_back(127);
        out.insert(out.end(), Order, Order + 128);
        for (char c : std::string("M.K.")) out.push_back(uint8_t(c));
        int highest = 0;
        // All 128 order entries count, not just the first SongLength. A pattern filled by Note but
        // numbered above every entry is left out of the file.
        for (uint8_t o : Order) highest = std::max<int>(highest, o);
        for (int p = 0; p <= highest; ++p) {
            if (p < int(Patterns.size())) out.insert(out.end(), Patterns[p].begin(), Patterns[p].end());
            else out.insert(out.end(), 1024, 0);
        }
        for (int i = 0; i < 30; ++i) {
            const FixtureInstrument& in = Instruments[i];
            // Bytes past the end of Data take their own index: Length 2 with Data {5, 6} gives 5,
            // 6, 2, 3.
            for (int b = 0; b < 2 * in.Length; ++b)
                out.push_back(uint8_t(b < int(in.Data.size()) ? in.Data[b] : b));
        }
        return out;
    }
};

inline std::filesystem::path ScratchDir()
{
    // Made once, at the first call; the process id keeps test programs running at the same time
    // out of each other's files.
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("sound_tests_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(ScratchDir() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A catalogue whose message k is `texts[k]` where given, "m<k>" otherwise.
inline void UseCatalogue(const std::vector<std::pair<int, std::string>>& texts)
{
    std::string all;
    for (int k = 1; k <= 300; ++k) {
        std::string text = "m" + std::to_string(k);
        // The last pair given for a number wins, and numbers outside 1 to 300 have no effect.
        for (const auto& [n, t] : texts) if (n == k) text = t;
        all += text + "\r\n";
    }
    all.resize(MessageBufferSize, 26);
    // A failed ASSERT leaves only this function, so the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(IndexCatalogue(CurrentIssue().Messages, reinterpret_cast<const uint8_t*>(all.data()), int(all.size())));
}

// The player, sequencer, ports and memory budget are shared by the whole process, so they are
// reset before each test and mostly again after it.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetModulePlayer();
        ResetSequencer();
        ResetDeviceTable();
        ResetPorts();
        SetDosMemoryBudget(-1);
        SetDosRoot(ScratchDir().string());
    }
    void TearDown() override
    {
        StopPlayer();
        ResetModulePlayer();
        ResetPorts();
        SetDosMemoryBudget(-1);
    }

    // Loads a fixture at 13000 Hz on the one-converter device of LPT1.
    uint16_t Load(const FixtureModule& m, uint8_t playMode = 0, uint8_t noVolumeSlide = 0)
    {
        // The file has to be on disk before LoadAndPlay asks for it by name. The result goes back
        // unchecked, for the test to judge.
        WriteBytes("test.mod", m.Bytes());
        DetectDevices();
        SetChannelVolumes(255, 255, 255, 255);
        return LoadAndPlay("test.mod", playMode, noVolumeSlide, 13000, 1);
    }

    // Runs ticks until the next row has been read (the tick counter back at 0).
    void NextRow()
    {
        // The tick runs before the check, so a call made with the counter already at 0 still
        // advances to the next row.
        do RunTick(); while (Sequencer.Tick != 0);
    }
};
