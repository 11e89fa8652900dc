// modrender: plays a module file through the reader's own player, without a timer, and
// writes what the chosen sound device receives as a WAV file.
//
//   modrender FILE OUT.wav [--rate=R] [--device=N] [--mode=M] [--seconds=S] [--trace=FILE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/version.h"
#include "sound/devices.h"
#include "sound/player.h"
#include "sound/sequencer.h"

namespace {

constexpr double DefaultSeconds = 600;

struct Options {
    std::string Input, Output, Trace;
    long Rate = 13000, Device = 1, Mode = 0;
    double Seconds = DefaultSeconds;
};

const char UsageText[] =
    "Usage: modrender [OPTION]... FILE OUT.wav\n"
    "Plays the module FILE through the reader's own player and sound device, and writes\n"
    "what the device received to OUT.wav.\n"
    "\n"
    "  --rate=R        mixing rate in Hz, 5000 to 45000 (default 13000)\n"
    "  --device=N      sound device number, 0 to 15 (default 1, the D/A converter on LPT1)\n"
    "  --mode=M        play mode, 0 to 255 (default 0: repeat; 2: one pass, then stop)\n"
    "  --seconds=S     stop after S seconds at most, up to 3600 (default 600)\n"
    "  --trace=FILE    write position, row, tick and each voice's period and volume per tick\n"
    "  --help          show this text and end\n"
    "  --version       show the version and end\n"
    "\n"
    "Exit status: 0 on success, 1 when the module or a file could not be used, 2 for a bad\n"
    "command line.\n";

// A bad command line: what is wrong, and where the usage is.
int Usage(const char* message)
{
    std::fprintf(stderr, "modrender: %s\nTry 'modrender --help'.\n", message);
    return 2;
}

bool NumberOption(const std::string& arg, const char* name, double& value)
{
    std::string prefix = std::string("--") + name + "=";
    if (arg.compare(0, prefix.size(), prefix) != 0) return false;
    char* end = nullptr;
    value = std::strtod(arg.c_str() + prefix.size(), &end);
    if (end == arg.c_str() + prefix.size() || *end != 0) value = NAN;
    return true;
}

uint16_t Word(const std::vector<uint8_t>& d, size_t at)
{
    return static_cast<uint16_t>(d[at] << 8 | d[at + 1]);
}

// The player assumes its layout without looking; check it here, so that another kind of
// file is refused instead of being played as noise.
std::string CheckModule(const std::vector<uint8_t>& d)
{
    if (d.size() < size_t(ModuleHeaderBytes)) return "too short for a module header";
    std::string signature(d.begin() + 1080, d.begin() + 1084);
    if (signature != "M.K." && signature != "M!K!" && signature != "FLT4" && signature != "4CHN")
        return "not a 4-channel, 31-instrument module (signature \"" + signature + "\")";
    if (d[950] == 0 || d[950] > 128) return "song length out of range";
    uint8_t highest = 0;
    for (int i = 0; i < 128; ++i) highest = std::max(highest, d[952 + i]);
    uint64_t need = ModuleHeaderBytes + uint64_t(highest + 1) * PatternBytes;
    for (int i = 1; i <= SampledInstruments; ++i) {
        size_t h = 20 + 30 * (i - 1);
        if (d[h + 25] > 64 || d[h + 24] > 15) return "instrument " + std::to_string(i) + " has an impossible volume or finetune";
        need += 2u * Word(d, h + 22);
    }
    if (d.size() + 4 < need) return "shorter than its patterns and samples (" + std::to_string(d.size()) + " of " + std::to_string(need) + " bytes)";
    return "";
}

// The 8-bit level the device received for the current sample (two for stereo).
void ReceivedLevels(uint8_t outputType, uint16_t port, uint8_t& left, uint8_t& right)
{
    DeviceLevels levels = CurrentDeviceLevels();
    uint8_t lpt = port == 0x278 ? levels.Lpt2 : levels.Lpt1;
    switch (outputType) {
    case OutputSpeaker: {
        // The pulse-width count read as a level: 32 (silence) in the middle.
        int level = 128 + (32 - levels.SpeakerCount) * 4;
        left = static_cast<uint8_t>(std::clamp(level, 0, 255));
        break;
    }
    case OutputSoundBlaster: left = levels.Blaster; break;
    case OutputStereoConverters:
        left = levels.Lpt1;
        right = levels.Lpt2;
        return;
    default: left = lpt; break;
    }
    right = left;
}

void PutWord32(FILE* f, uint32_t v)
{
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void PutWord16(FILE* f, uint16_t v)
{
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

bool WriteWav(const std::string& path, uint32_t rate, int channels, const std::vector<uint8_t>& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite("RIFF", 1, 4, f);
    PutWord32(f, 36 + uint32_t(data.size()));
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutWord32(f, 16);
    PutWord16(f, 1);
    PutWord16(f, uint16_t(channels));
    PutWord32(f, rate);
    PutWord32(f, rate * channels);
    PutWord16(f, uint16_t(channels));
    PutWord16(f, 8);
    std::fwrite("data", 1, 4, f);
    PutWord32(f, uint32_t(data.size()));
    std::fwrite(data.data(), 1, data.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        double value = 0;
        if (arg == "--help") {
            std::fputs(UsageText, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("modrender %s\n", ProgramVersion);
            return 0;
        } else if (arg.compare(0, 8, "--trace=") == 0) {
            o.Trace = arg.substr(8);
        } else if (NumberOption(arg, "rate", value)) {
            if (!(value >= 5000 && value <= 45000)) return Usage("--rate must be 5000 to 45000");
            o.Rate = std::lround(value);
        } else if (NumberOption(arg, "device", value)) {
            if (!(value >= 0 && value <= 15) || value != std::floor(value)) return Usage("--device must be 0 to 15");
            o.Device = std::lround(value);
        } else if (NumberOption(arg, "mode", value)) {
            if (!(value >= 0 && value <= 255) || value != std::floor(value)) return Usage("--mode must be 0 to 255");
            o.Mode = std::lround(value);
        } else if (NumberOption(arg, "seconds", value)) {
            if (!(value > 0 && value <= 3600)) return Usage("--seconds must be above 0 and at most 3600");
            o.Seconds = value;
        } else if (arg.compare(0, 2, "--") == 0) {
            return Usage(("unknown option " + arg).c_str());
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) return Usage("a module file and an output file are needed");
    o.Input = files[0];
    o.Output = files[1];

    std::ifstream in(o.Input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "modrender: cannot open %s\n", o.Input.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string problem = CheckModule(bytes);
    if (!problem.empty()) {
        std::fprintf(stderr, "modrender: %s: %s\n", o.Input.c_str(), problem.c_str());
        return 1;
    }

    std::filesystem::path path = std::filesystem::absolute(o.Input);
    SetDosRoot(path.parent_path().string());
    DetectDevices();
    uint8_t row = SelectDevice(static_cast<uint16_t>(o.Device));
    uint8_t outputType = DeviceTable[row].Output;
    int channels = outputType == OutputStereoConverters ? 2 : 1;
    SetChannelVolumes(255, 255, 255, 255);
    uint16_t result = LoadAndPlay(path.filename().string(), static_cast<uint8_t>(o.Mode), 0,
                                  static_cast<uint16_t>(o.Rate), static_cast<uint16_t>(o.Device));
    if (result != PlayerOk) {
        std::fprintf(stderr, "modrender: the player refused %s (result %u)\n", o.Input.c_str(), result);
        return 1;
    }

    FILE* trace = nullptr;
    if (!o.Trace.empty() && !(trace = std::fopen(o.Trace.c_str(), "w"))) {
        std::fprintf(stderr, "modrender: cannot write %s\n", o.Trace.c_str());
        return 1;
    }
    TimerRoutine routine = CurrentTimerRoutine();
    double rate = double(TimerClock) / ModulePlayer.Divisor;
    uint64_t limit = static_cast<uint64_t>(o.Seconds * rate);
    std::vector<uint8_t> data;
    for (uint64_t n = 0; n < limit && !ModulePlayer.Stopped; ++n) {
        // The routine runs a tick on this sample unless it hands the sample to the system clock.
        bool tick = ModulePlayer.TickCountdown == 1 && ModulePlayer.ClockCountdown != 1;
        routine();
        uint8_t left = 0x80, right = 0x80;
        ReceivedLevels(outputType, DeviceTable[row].Port, left, right);
        data.push_back(left);
        if (channels == 2) data.push_back(right);
        if (tick && trace) {
            std::fprintf(trace, "%llu %u %u %u", static_cast<unsigned long long>(n), Sequencer.PlayingPosition,
                         Sequencer.PlayingRow, Sequencer.Tick);
            for (const VoiceState& v : Voices) std::fprintf(trace, " %u %u", v.Period, v.Volume);
            std::fputc('\n', trace);
        }
    }
    StopPlayer();
    if (trace) std::fclose(trace);
    if (!WriteWav(o.Output, static_cast<uint32_t>(std::lround(rate)), channels, data)) {
        std::fprintf(stderr, "modrender: cannot write %s\n", o.Output.c_str());
        return 1;
    }
    std::printf("%s: %.2f s at %ld Hz (%u Hz actual), %s\n", o.Output.c_str(), data.size() / channels / rate,
                o.Rate, static_cast<unsigned>(std::lround(rate)), DeviceTable[row].Name);
    return 0;
}
