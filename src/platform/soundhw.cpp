// The host side of the virtual sound hardware: runs the installed timer routine once per
// timer-0 period and turns what the virtual devices put out into the host's audio, either
// through the backend's audio stream (a window) or into the --audio-out file (headless).
#include "platform/soundhw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/backend.h"
#include "platform/options.h"

namespace {

constexpr int ToneRate = 44100;          // host rate for speaker tones and headless output
constexpr int HostBufferFrames = 512;    // about 20 ms at 22 kHz: not noticed
constexpr double LowestMusicRate = 4000;
constexpr float DeviceGain = 0.5f;

bool StreamOpen = false;
int DeviceRate = 0;
bool HostAudioStarted = false;
bool RetunePending = false;
thread_local bool InAudioThread = false;
int LockDepth = 0;

// Renderer state.
double PitClocks = 0;            // timer clocks not yet turned into routine calls
float HeldLeft = 0, HeldRight = 0;
double TonePhase = 0;
float FilterInLeft = 0, FilterInRight = 0, FilterOutLeft = 0, FilterOutRight = 0;

// Headless output.
FILE* Wav = nullptr;
bool WavTried = false;
uint32_t WavFrames = 0;
uint32_t FramesSincePatch = 0;
double HeadlessFrames = 0;

TimerRoutine ActiveRoutine()
{
    const VirtualSoundHardware& h = SoundHardware;
    return (h.PicMask & 1) ? nullptr : h.Routine;
}

float Level(uint8_t unsignedSample)
{
    return (unsignedSample - 128) / 128.0f * DeviceGain;
}

// What the devices put out at this moment; the speaker tone is added by the caller.
void DeviceOutput(float& left, float& right)
{
    const VirtualSoundHardware& h = SoundHardware;
    left = right = 0;
    if ((h.Port61 & 3) == 3 && h.Pit[2].Mode == 0 && h.SpeakerPlayed) {
        // The pulse starts with each count and lasts that many timer clocks of the period;
        // without counts (another device plays) the one-shot output stays put: silence.
        double period = TimerChannel0Count();
        double duty = std::min<double>(h.SpeakerCount, period) / period;
        left = right = static_cast<float>((1 - 2 * duty) * DeviceGain);
    }
    if (h.LptPlayed[0] && h.LptPlayed[1]) {
        left += Level(h.LptData[0]);
        right += Level(h.LptData[1]);
    } else {
        for (int i = 0; i < 3; ++i) {
            if (!h.LptPlayed[i]) continue;
            left += Level(h.LptData[i]);
            right += Level(h.LptData[i]);
        }
    }
    if (h.DspPlayed && h.DspSpeakerOn) {
        left += Level(h.DspLevel);
        right += Level(h.DspLevel);
    }
}

float ToneOutput(int hostRate)
{
    const VirtualSoundHardware& h = SoundHardware;
    if ((h.Port61 & 3) != 3 || h.Pit[2].Mode == 0) return 0;
    double count = h.Pit[2].Count == 0 ? 65536.0 : h.Pit[2].Count;
    TonePhase += PitClockHz / count / hostRate;
    TonePhase -= std::floor(TonePhase);
    return (TonePhase < 0.5 ? 1.0f : -1.0f) * DeviceGain * 0.5f;
}

int16_t ToPcm(float x)
{
    return static_cast<int16_t>(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
}

// The timer periods of one block of host frames, for the routine's run form: run through
// at once before the frames are made, each period's sample bytes kept to be put back on the
// devices' levels one period after the other as the frames are made.
struct PeriodBlock {
    static constexpr uint32_t Most = 4096;
    uint8_t Bytes[2 * Most];
    uint32_t Count = 0, Next = 0;
    int Width = 1;
    uint8_t* Levels[2] = {};
    bool Second = false;   // Width 1 with a second port: byte 0 also goes there
};
PeriodBlock Block;

// Runs the routine's run form for the next count periods (at most PeriodBlock::Most).
void RunPeriods(uint32_t count)
{
    const TimerRun& run = SoundHardware.Run;
    Block.Count = Block.Next = 0;
    count = std::min(count, PeriodBlock::Most);
    while (Block.Count < count) Block.Count += run.Run(Block.Bytes + run.Width * Block.Count, count - Block.Count);
    Block.Width = run.Width;
    Block.Levels[0] = SampleLevelFor(run.Ports[0]);
    Block.Levels[1] = SampleLevelFor(run.Ports[1]);
    Block.Second = run.Width == 1 && run.Ports[1] != 0;
}

// One timer period: by the routine itself, or the next of a block run before.
void RunPeriod(TimerRoutine routine, bool runs)
{
    if (!runs) {
        routine();
        return;
    }
    if (Block.Next >= Block.Count) return;
    const uint8_t* b = Block.Bytes + Block.Width * Block.Next++;
    if (Block.Levels[0]) *Block.Levels[0] = b[0];
    if (Block.Width == 2 && Block.Levels[1]) *Block.Levels[1] = b[1];
    if (Block.Second && Block.Levels[1]) *Block.Levels[1] = b[0];
}

// The routine calls each of the frames will take, counted ahead as the frames count them.
uint32_t PeriodsAhead(int frames, int hostRate, bool onePerSample)
{
    if (onePerSample) return uint32_t(frames);
    double clocks = PitClocks, period = TimerChannel0Count();
    uint32_t n = 0;
    for (int i = 0; i < frames; ++i) {
        clocks += double(PitClockHz) / hostRate;
        while (clocks >= period) {
            clocks -= period;
            ++n;
        }
    }
    return n;
}

// Renders frames one after the other; runs: the periods come from the block run before.
void RenderFrameRange(int16_t* out, int frames, int hostRate, bool onePerSample, float keep, bool runs)
{
    for (int i = 0; i < frames; ++i) {
        float left = 0, right = 0;
        TimerRoutine routine = ActiveRoutine();
        if (routine && onePerSample) {
            RunPeriod(routine, runs);
            DeviceOutput(left, right);
        } else if (routine) {
            PitClocks += double(PitClockHz) / hostRate;
            double period = TimerChannel0Count();
            int calls = 0;
            float sumLeft = 0, sumRight = 0;
            while (PitClocks >= period) {
                PitClocks -= period;
                RunPeriod(routine, runs);
                float l, r;
                DeviceOutput(l, r);
                sumLeft += l;
                sumRight += r;
                ++calls;
            }
            if (calls > 0) {
                HeldLeft = sumLeft / calls;
                HeldRight = sumRight / calls;
            }
            left = HeldLeft;
            right = HeldRight;
        } else {
            DeviceOutput(left, right);
            float tone = ToneOutput(hostRate);
            left += tone;
            right += tone;
        }
        // A blocking capacitor: steady levels (a converter at rest, the pulse's mean) are silent.
        FilterOutLeft = left - FilterInLeft + keep * FilterOutLeft;
        FilterOutRight = right - FilterInRight + keep * FilterOutRight;
        FilterInLeft = left;
        FilterInRight = right;
        out[2 * i] = ToPcm(FilterOutLeft);
        out[2 * i + 1] = ToPcm(FilterOutRight);
    }
}

// Renders interleaved stereo frames. With onePerSample the host runs at the timer's own
// rate and each frame is one call of the routine. A routine with a run form goes through
// the frames' periods at once first.
void RenderFrames(int16_t* out, int frames, int hostRate, bool onePerSample)
{
    const float keep = static_cast<float>(std::exp(-2 * M_PI * 20.0 / hostRate));
    const bool runs = ActiveRoutine() && SoundHardware.Run.Run;
    if (runs && frames > 0) {
        // Blocks of frames whose periods fit at once.
        double perFrame = onePerSample ? 1.0 : double(PitClockHz) / TimerChannel0Count() / hostRate;
        int most = std::max(1, int(PeriodBlock::Most / (perFrame + 1)));
        for (int done = 0; done < frames;) {
            int n = std::min(frames - done, most);
            RunPeriods(PeriodsAhead(n, hostRate, onePerSample));
            RenderFrameRange(out + 2 * done, n, hostRate, onePerSample, keep, true);
            done += n;
        }
        return;
    }
    RenderFrameRange(out, frames, hostRate, onePerSample, keep, false);
}
void FillHostAudio(int16_t* stereoFrames, int frames)
{
    InAudioThread = true;
    TimerRoutine routine = ActiveRoutine();
    bool onePerSample = routine && std::lround(double(PitClockHz) / TimerChannel0Count()) == DeviceRate;
    RenderFrames(stereoFrames, frames, DeviceRate, onePerSample);
}

void CloseHostAudio()
{
    CloseAudioStream();
    StreamOpen = false;
    DeviceRate = 0;
}

void OpenHostAudio(int rate)
{
    CloseHostAudio();
    PitClocks = 0;
    DeviceRate = rate;   // set before the stream starts pulling
    StreamOpen = OpenAudioStream(rate, HostBufferFrames, FillHostAudio);
    if (!StreamOpen) DeviceRate = 0;   // no audio on this host: the music runs unheard
}

// The rate the host stream should run at: the timer's while a routine is installed.
int WantedRate()
{
    if (!SoundHardware.Routine) return DeviceRate != 0 ? DeviceRate : ToneRate;
    double rate = double(PitClockHz) / TimerChannel0Count();
    if (rate < LowestMusicRate) return DeviceRate != 0 ? DeviceRate : ToneRate;
    return static_cast<int>(std::lround(rate));
}

void Retune()
{
    RetunePending = false;
    if (!HostAudioStarted) return;
    int rate = WantedRate();
    if (!StreamOpen || rate != DeviceRate) OpenHostAudio(rate);
}

void WriteWavHeader(uint32_t frames)
{
    auto word32 = [](uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); };
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                          16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0,
                          'd', 'a', 't', 'a', 0, 0, 0, 0};
    word32(header + 4, 36 + frames * 4);
    word32(header + 24, ToneRate);
    word32(header + 28, ToneRate * 4);
    word32(header + 40, frames * 4);
    std::fseek(Wav, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, Wav);
    std::fseek(Wav, 0, SEEK_END);
}

void OpenWav()
{
    WavTried = true;
    if (Host.AudioOut.empty()) return;
    Wav = std::fopen(Host.AudioOut.c_str(), "wb");
    if (!Wav) {
        std::fprintf(stderr, "cannot write %s\n", Host.AudioOut.c_str());
        return;
    }
    WavFrames = 0;
    WriteWavHeader(0);
}

void CloseWav()
{
    if (!Wav) return;
    WriteWavHeader(WavFrames);
    std::fclose(Wav);
    Wav = nullptr;
}

}  // namespace

void LockSoundHardware()
{
    if (InAudioThread) return;
    if (LockDepth++ == 0) LockAudioStream();
}

void UnlockSoundHardware()
{
    if (InAudioThread || LockDepth == 0) return;
    if (--LockDepth == 0) {
        UnlockAudioStream();
        if (RetunePending) Retune();
    }
}

void SoundHardwareChanged()
{
    if (InAudioThread || !HostAudioStarted) return;
    if (LockDepth > 0)
        RetunePending = true;
    else
        Retune();
}

void SetTimerRoutine(TimerRoutine routine)
{
    LockSoundHardware();
    SoundHardware.Routine = routine;
    SoundHardware.Run = TimerRun{};
    if (routine) {
        for (bool& played : SoundHardware.LptPlayed) played = false;
        SoundHardware.DspPlayed = false;
        SoundHardware.SpeakerPlayed = false;
        PitClocks = 0;
    }
    UnlockSoundHardware();
    SoundHardwareChanged();
}

void SetTimerRun(const TimerRun& run)
{
    LockSoundHardware();
    SoundHardware.Run = run;
    UnlockSoundHardware();
}

TimerRoutine CurrentTimerRoutine()
{
    return SoundHardware.Routine;
}

void ChainSystemTimer()
{
    ++SoundHardware.SystemTicks;
    ++SoundHardware.EndOfInterrupts;   // the system handler acknowledges the interrupt
}

void DisableInterrupts()
{
    LockSoundHardware();
}

void EnableInterrupts()
{
    UnlockSoundHardware();
}

void StartSoundHardware()
{
    if (Host.Headless) {
        if (!Wav) OpenWav();
        return;
    }
    if (HostAudioStarted) return;
    if (!StartAudioOutput()) return;
    HostAudioStarted = true;
    Retune();
}

void StopSoundHardware()
{
    if (HostAudioStarted) {
        CloseHostAudio();
        StopAudioOutput();
        HostAudioStarted = false;
    }
    CloseWav();
    WavTried = false;
    // The next stream starts from rest.
    PitClocks = 0;
    HeldLeft = HeldRight = 0;
    TonePhase = 0;
    FilterInLeft = FilterInRight = FilterOutLeft = FilterOutRight = 0;
    HeadlessFrames = 0;
}

void AdvanceSoundHardware(double seconds)
{
    if (StreamOpen || seconds <= 0) return;   // the host audio thread keeps its own time
    if (!WavTried) OpenWav();
    if (!Wav && !SoundHardware.Routine) return;
    HeadlessFrames += seconds * ToneRate;
    int16_t buffer[2 * 1024];
    while (HeadlessFrames >= 1) {
        int frames = static_cast<int>(std::min(HeadlessFrames, 1024.0));
        HeadlessFrames -= frames;
        RenderFrames(buffer, frames, ToneRate, false);
        if (!Wav) continue;
        std::fwrite(buffer, 4, static_cast<size_t>(frames), Wav);
        WavFrames += static_cast<uint32_t>(frames);
        FramesSincePatch += static_cast<uint32_t>(frames);
        if (FramesSincePatch >= ToneRate) {
            FramesSincePatch = 0;
            WriteWavHeader(WavFrames);
        }
    }
}
