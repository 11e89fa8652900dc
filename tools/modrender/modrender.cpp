// modrender: plays a module file through the reader's own player, without a timer, and
// writes what the chosen sound device receives as a WAV file.
//
//   modrender FILE OUT.wav [--rate=R] [--device=N] [--mode=M] [--seconds=S] [--loops=N]
//                          [--trace=FILE] [--per-sample]
//
// The song's last row plays to its end. A song that comes back to a row it has played in
// the same state (speed, tempo, loops) would play for ever: the render ends after the row
// that leads back, or after --loops=N more passes of the loop. --per-sample runs the timer
// routine once per sample and reads the device through the ports, as the reader's timer
// does; the default mixes the runs between ticks at once, to the same bytes.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "outputfile.h"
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
    long Rate = 13000, Device = 1, Mode = 0, Loops = 0;
    double Seconds = DefaultSeconds;
    bool PerSample = false;
};

const char UsageText[] =
    "Usage: modrender [OPTION]... FILE OUT.wav\n"
    "Plays the module FILE through the reader's own player and sound device, and writes\n"
    "what the device received to OUT.wav.\n"
    "\n"
    "  --rate=R        mixing rate in Hz, 5000 to 45000 (default 13000)\n"
    "  --device=N      sound device number, 0 to 15 (default 1, the D/A converter on LPT1)\n"
    "  --mode=M        play mode, 0 to 255 (default 0: follow the song to its last position;\n"
    "                  2: backward jumps ignored; 4: start again after the last position)\n"
    "  --seconds=S     stop after S seconds at most, up to 3600 (default 600)\n"
    "  --loops=N       a song that comes back to a row it has played (and would play for\n"
    "                  ever) ends there; play its loop N more times first (default 0)\n"
    "  --trace=FILE    write position, row, tick and each voice's period and volume per tick\n"
    "                  (FILE or OUT.wav \"-\": standard output)\n"
    "  --per-sample    run the player's timer routine once per sample, reading the device\n"
    "                  through the ports (slower; gives the same WAV and trace)\n"
    "  -h, --help      show this text and end\n"
    "  --version       show the version and end\n"
    "\n"
    "An output file is written whole or not at all, and never through a link or onto the\n"
    "module itself.\n"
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

// The WAV byte of a period for a speaker count: the pulse width read as a level, 32 (silence) in
// the middle.
uint8_t SpeakerLevel(uint8_t count)
{
    return static_cast<uint8_t>(std::clamp(128 + (32 - count) * 4, 0, 255));
}

// The 8-bit level the device received for the current sample (two for stereo).
void ReceivedLevels(uint8_t outputType, uint16_t port, uint8_t& left, uint8_t& right)
{
    DeviceLevels levels = CurrentDeviceLevels();
    uint8_t lpt = port == 0x278 ? levels.Lpt2 : levels.Lpt1;
    switch (outputType) {
    case OutputSpeaker: left = SpeakerLevel(levels.SpeakerCount); break;
    case OutputSoundBlaster: left = levels.Blaster; break;
    case OutputStereoConverters:
        left = levels.Lpt1;
        right = levels.Lpt2;
        return;
    default: left = lpt; break;
    }
    right = left;
}

// What decides how the song goes on from a row it is about to read: the row, the speed and
// tempo, the pending break, jump and delay, and each channel's loop memory.
using SongState = std::tuple<uint8_t, uint8_t, uint8_t, uint8_t, uint16_t, uint8_t, bool, bool, uint8_t, uint8_t, uint64_t>;

SongState CurrentSongState()
{
    const SequencerState& s = Sequencer;
    uint64_t loops = 0;
    for (const VoiceState& v : Voices) loops = loops << 16 | uint64_t(v.LoopRow) << 8 | v.LoopCount;
    return {s.Position, s.Row, s.Tick, s.Speed, ModulePlayer.SamplesPerTick, s.BreakRow, s.PositionJump,
            s.PatternLoop, s.PendingDelay, s.DelayCounter, loops};
}

// Decides at each tick whether the render goes on: after the last row has played its ticks,
// and when the song comes back to a state it has been in, it ends.
struct SongEnd {
    long Loops = 0;
    std::set<SongState> Seen;
    bool LoopFound = false;
    SongState LoopStart;
    long Passes = 0;
    int TicksLeft = -1;   // after the song stopped: ticks until its last row would end

    // Called after a period that ran a tick; before is the state the tick started from.
    // False: the render ends with this period.
    bool GoOn(const SongState& before, uint32_t rowsBefore)
    {
        if (TicksLeft >= 0) return --TicksLeft > 0;
        if (Sequencer.RowsRead != rowsBefore) {
            if (!Seen.insert(before).second) {
                if (!LoopFound) {
                    LoopFound = true;
                    LoopStart = before;
                }
                if (before == LoopStart && ++Passes > Loops) {
                    std::fprintf(stderr, "modrender: the song loops back to position %u, row %u: ending here\n",
                                 std::get<0>(before), std::get<1>(before));
                    return false;
                }
            }
        }
        if (ModulePlayer.Stopped) TicksLeft = Sequencer.Speed - Sequencer.Tick;
        return true;
    }

    // The tick within the row being played: the stopped sequencer no longer counts the
    // last row's ticks, so they are counted here, as the player would have.
    int TickInRow() const
    {
        return TicksLeft >= 0 ? Sequencer.Speed - TicksLeft : Sequencer.Tick;
    }
};

void TraceTick(std::string& trace, uint64_t n, const SongEnd& end)
{
    char line[160];
    int at = std::snprintf(line, sizeof line, "%llu %u %u %d", static_cast<unsigned long long>(n),
                           Sequencer.PlayingPosition, Sequencer.PlayingRow, end.TickInRow());
    for (const VoiceState& v : Voices) at += std::snprintf(line + at, sizeof line - size_t(at), " %u %u", v.Period, v.Volume);
    trace.append(line, size_t(at)).push_back('\n');
}

void PutWord32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
}

void PutWord16(std::string& out, uint16_t v)
{
    out.push_back(char(v));
    out.push_back(char(v >> 8));
}

// The WAV file's header; the samples follow it.
std::string WavHeader(uint32_t rate, int channels, size_t size)
{
    std::string h = "RIFF";
    PutWord32(h, 36 + uint32_t(size));
    h += "WAVEfmt ";
    PutWord32(h, 16);
    PutWord16(h, 1);
    PutWord16(h, uint16_t(channels));
    PutWord32(h, rate);
    PutWord32(h, rate * channels);
    PutWord16(h, uint16_t(channels));
    PutWord16(h, 8);
    h += "data";
    PutWord32(h, uint32_t(size));
    return h;
}

constexpr char StandardOutput[] = "-";
constexpr uint64_t MaxModuleBytes = 8u << 20;   // 31 samples of 128 kB and 128 patterns, with room

// Whether two names are one file (also through a hard link).
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Why an output name cannot be used, before any work: it is the module, or not a regular file.
std::string OutputRefusal(const std::string& output, const std::string& input)
{
    if (output == StandardOutput) return "";
    if (SameFile(output, input)) return output + ": is the module itself; it is not overwritten";
    const std::string problem = OutputNameProblem(output);
    return problem.empty() ? "" : output + ": " + problem;
}

// Writes an output file through a new file renamed over it, or to standard output.
bool WriteOutput(const std::string& path, const std::string& head, const uint8_t* data, size_t size)
{
    std::string error;
    if (path == StandardOutput) {
        const bool ok = std::fwrite(head.data(), 1, head.size(), stdout) == head.size() &&
                        std::fwrite(data, 1, size, stdout) == size && std::fflush(stdout) == 0;
        if (!ok) std::fprintf(stderr, "modrender: standard output: cannot be written: %s\n", std::strerror(errno));
        return ok;
    }
    const std::span<const uint8_t> header(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    if (WriteOutputFile(path, {header, std::span<const uint8_t>(data, size)}, error)) return true;
    std::fprintf(stderr, "modrender: %s: %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        double value = 0;
        if (arg == "--help" || arg == "-h") {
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
        } else if (arg == "--per-sample") {
            o.PerSample = true;
        } else if (NumberOption(arg, "loops", value)) {
            if (!(value >= 0 && value <= 1000) || value != std::floor(value)) return Usage("--loops must be 0 to 1000");
            o.Loops = std::lround(value);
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

    if (o.Output == StandardOutput && o.Trace == StandardOutput)
        return Usage("the WAV and the trace cannot both go to standard output");
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!ReadInputFile(o.Input, MaxModuleBytes, bytes, problem)) {
        std::fprintf(stderr, "modrender: %s: %s\n", o.Input.c_str(), problem.c_str());
        return 1;
    }
    for (const std::string& out : {o.Output, o.Trace}) {
        const std::string refusal = out.empty() ? "" : OutputRefusal(out, o.Input);
        if (!refusal.empty()) {
            std::fprintf(stderr, "modrender: %s\n", refusal.c_str());
            return 1;
        }
    }
    if (!o.Trace.empty() && o.Trace != StandardOutput && (o.Trace == o.Output || SameFile(o.Trace, o.Output))) {
        std::fprintf(stderr, "modrender: %s: the WAV and the trace would be the same file\n", o.Trace.c_str());
        return 1;
    }
    problem = CheckModule(bytes);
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

    std::string traceText;
    std::string* trace = o.Trace.empty() ? nullptr : &traceText;
    double rate = double(TimerClock) / ModulePlayer.Divisor;
    uint64_t limit = static_cast<uint64_t>(o.Seconds * rate);
    SongEnd end;
    end.Loops = o.Loops;
    std::vector<uint8_t> data;
    std::unique_ptr<uint8_t[]> fast;
    const uint8_t* wav = nullptr;
    size_t size = 0;
    if (o.PerSample) {
        TimerRoutine routine = CurrentTimerRoutine();
        data.reserve(size_t(limit) * size_t(channels));
        for (uint64_t n = 0; n < limit; ++n) {
            // The routine runs a tick on this sample unless it hands the sample to the system clock.
            bool tick = ModulePlayer.TickCountdown == 1 && ModulePlayer.ClockCountdown != 1;
            SongState before;
            if (tick) before = CurrentSongState();
            uint32_t rows = Sequencer.RowsRead;
            routine();
            uint8_t left = 0x80, right = 0x80;
            ReceivedLevels(outputType, DeviceTable[row].Port, left, right);
            data.push_back(left);
            if (channels == 2) data.push_back(right);
            if (!tick) continue;
            if (!end.GoOn(before, rows)) break;
            if (trace) TraceTick(*trace, n, end);
        }
        wav = data.data();
        size = data.size();
    } else {
        // The device's bytes go straight into the WAV's data, then become its levels.
        const uint32_t width = MixesStereo(outputType) ? 2 : 1;
        // Left uninitialised: only the pages the song reaches are touched.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[limit * width]);
        uint64_t n = 0;
        while (n < limit) {
            SongState before = CurrentSongState();
            uint32_t rows = Sequencer.RowsRead;
            bool ticked = false;
            n += RenderPeriods(bytes.get() + width * n, static_cast<uint32_t>(std::min<uint64_t>(limit - n, 1u << 20)), ticked);
            if (!ticked) continue;
            if (!end.GoOn(before, rows)) break;
            if (trace) TraceTick(*trace, n - 1, end);
        }
        if (outputType == OutputSpeaker) {
            for (uint64_t i = 0; i < n; ++i) bytes[i] = SpeakerLevel(bytes[i]);
        } else if (width == 2 && channels == 1) {
            // One converter fed left then right: it holds the right.
            for (uint64_t i = 0; i < n; ++i) bytes[i] = bytes[2 * i + 1];
        }
        size = n * channels;
        fast = std::move(bytes);
        wav = fast.get();
    }
    StopPlayer();
    if (trace && !WriteOutput(o.Trace, traceText, nullptr, 0)) return 1;
    if (!WriteOutput(o.Output, WavHeader(static_cast<uint32_t>(std::lround(rate)), channels, size), wav, size)) return 1;
    // With the WAV on standard output, the summary goes with the messages.
    std::fprintf(o.Output == StandardOutput || o.Trace == StandardOutput ? stderr : stdout,
                 "%s: %.2f s at %ld Hz (%u Hz actual), %s\n", o.Output.c_str(), size / channels / rate, o.Rate,
                 static_cast<unsigned>(std::lround(rate)), DeviceTable[row].Name);
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "modrender: standard output: cannot be written: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
