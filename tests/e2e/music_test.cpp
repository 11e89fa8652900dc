// Scripted headless runs with --audio-out: the music heard on the title screen, faded when
// a key leaves it, chosen again through the M key, and never played after "/NOSON".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

struct MusicRun {
    int ExitCode = -1;
    fs::path Dir;
    std::vector<double> Loudness;   // RMS of each quarter second of the WAV, 0..1
};

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Field(const MusicRun& r, const std::string& file, const std::string& key)
{
    std::string json = Read(r.Dir / file);
    size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "?";
    at += key.size() + 3;
    return json.substr(at, json.find_first_of(",}", at) - at);
}

MusicRun RunMusicScript(const std::string& name, const std::string& options)
{
    e2e::ReaderRun run = e2e::PrepareRun("music_" + name);
    e2e::RunPrepared(run, name, "--audio-out=out.wav " + options);
    MusicRun r;
    r.ExitCode = run.ExitCode;
    r.Dir = run.Dir;
    std::string wav = Read(r.Dir / "out.wav");
    if (wav.size() < 44) return r;
    const size_t frames = (wav.size() - 44) / 4, window = 44100 / 4;
    for (size_t start = 0; start + window <= frames; start += window) {
        double sum = 0;
        for (size_t f = start; f < start + window; ++f) {
            size_t at = 44 + 4 * f;
            int left = int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8);
            sum += double(left) * left;
        }
        r.Loudness.push_back(std::sqrt(sum / window) / 32768);
    }
    return r;
}

// Runs of consecutive quarter seconds louder than the threshold, in seconds.
std::vector<double> LoudStretches(const std::vector<double>& loudness, double threshold)
{
    std::vector<double> out;
    int run = 0;
    for (size_t i = 0; i <= loudness.size(); ++i) {
        if (i < loudness.size() && loudness[i] > threshold) {
            ++run;
        } else if (run > 0) {
            out.push_back(run / 4.0);
            run = 0;
        }
    }
    return out;
}

TEST(MusicE2E, TitleMusicFadesAndComesBackOnTheChosenDevice)
{
    MusicRun r = RunMusicScript("music", "");
    ASSERT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    EXPECT_EQ(Field(r, "title.json", "CurrentMusic"), "130");
    EXPECT_EQ(Field(r, "page.json", "CurrentMusic"), "0");    // faded when the key left the title
    EXPECT_EQ(Field(r, "setup.json", "CurrentMusic"), "0");   // the menu starts no music
    EXPECT_EQ(Field(r, "title2.json", "CurrentMusic"), "130");
    // Music for the three seconds on the title screen, silence on the page and in the menu,
    // and music again for the last three seconds; the converters' clicks of detection (when
    // the menu opens) are no longer than a quarter second each.
    std::vector<double> music;
    for (double seconds : LoudStretches(r.Loudness, 0.01))
        if (seconds > 0.5) music.push_back(seconds);
    ASSERT_EQ(music.size(), 2u) << "quarter seconds: " << r.Loudness.size();
    EXPECT_GE(music[0], 2.75);
    EXPECT_GE(music[1], 2.75);
    int silent = 0;
    for (double l : r.Loudness) silent += l < 0.002;
    EXPECT_GE(silent, 8) << "two seconds of silence between the two";
}

TEST(MusicE2E, NoSonPlaysNothing)
{
    MusicRun r = RunMusicScript("music_noson", "/NOSON");
    ASSERT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    for (const char* file : {"title.json", "page.json", "title2.json"})
        EXPECT_EQ(Field(r, file, "CurrentMusic"), "0") << file;
    EXPECT_EQ(Field(r, "page.json", "CurrentPage"), "-1");   // M opened nothing in its place
    ASSERT_FALSE(r.Loudness.empty());
    double loudest = 0;
    for (double l : r.Loudness) loudest = std::max(loudest, l);
    EXPECT_LT(loudest, 0.001);
}

}  // namespace
