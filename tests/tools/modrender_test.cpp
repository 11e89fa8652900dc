// modrender run as a child process on modules made here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::filesystem::path Scratch()
{
    static std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("modrender_tests_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

int RunModrender(const std::string& args, std::string& output)
{
    std::string command = std::string(BUILD_DIR) + "/modrender " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[512];
    output.clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One pattern: channel 1 plays instrument 1 at period 428 with a portamento up of 2,
// then breaks to the next position on row 1; the song is one position long.
std::vector<uint8_t> TinyModule(const char* signature = "M.K.")
{
    std::vector<uint8_t> m(1084, 0);
    m[20 + 22] = 0;
    m[20 + 23] = 200;    // 200 words
    m[20 + 25] = 48;     // volume
    m[20 + 29] = 1;      // repeat length 1
    m[950] = 1;
    std::copy(signature, signature + 4, m.begin() + 1080);
    std::vector<uint8_t> pattern(1024, 0);
    pattern[0] = 0x01;   // period 428 = 0x1AC
    pattern[1] = 0xAC;
    pattern[2] = 0x11;   // instrument 1, effect 1
    pattern[3] = 0x02;
    pattern[16 + 2] = 0x0D;   // row 1: pattern break
    m.insert(m.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < 400; ++i) m.push_back(uint8_t(i * 7));
    return m;
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(Modrender, TraceLinesFollowTheTicks)
{
    Write(Scratch() / "tiny.mod", TinyModule());
    std::string out;
    std::string wav = (Scratch() / "tiny.wav").string(), trace = (Scratch() / "tiny.txt").string();
    ASSERT_EQ(RunModrender((Scratch() / "tiny.mod").string() + " " + wav + " --trace=" + trace, out), 0) << out;
    std::ifstream in(trace);
    std::vector<std::vector<long>> lines;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<long> v;
        for (long x; words >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), 12u) << line;
        lines.push_back(v);
    }
    // Two rows of six ticks; the song stops after its only position.
    ASSERT_EQ(lines.size(), 12u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][0], long(254 * (i + 1) - 1 + (254 * (i + 1)) / 714)) << "sample of tick " << i;
        EXPECT_EQ(lines[i][3], long((i + 1) % 6)) << "tick within the row";
    }
    EXPECT_EQ(lines[5][1], 0);   // row 0 of position 0 was read at the sixth tick
    EXPECT_EQ(lines[5][2], 0);
    EXPECT_EQ(lines[5][4], 428);
    EXPECT_EQ(lines[5][5], 48);
    EXPECT_EQ(lines[6][4], 426);  // the portamento of row 0
    EXPECT_EQ(lines[10][4], 418);
    EXPECT_EQ(lines[11][2], 1);   // row 1 read at the twelfth tick
    // The WAV: mono 8-bit at 13112 Hz, as long as the song.
    std::ifstream w(wav, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(w)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 13112);
    EXPECT_EQ(bytes[34], 8);
    EXPECT_EQ(bytes.size() - 44, size_t(lines.back()[0] + 1));
}

TEST(Modrender, RefusesWhatIsNotAModule)
{
    struct Case { const char* Name; std::vector<uint8_t> Bytes; };
    std::vector<uint8_t> cut = TinyModule();
    cut.resize(cut.size() - 100);
    const Case cases[] = {
        {"short", std::vector<uint8_t>(300, 1)},
        {"eight channels", TinyModule("8CHN")},
        {"truncated", cut},
        {"text", std::vector<uint8_t>(5000, 'a')},
    };
    for (const Case& c : cases) {
        auto path = Scratch() / "bad.mod";
        Write(path, c.Bytes);
        std::string out;
        EXPECT_EQ(RunModrender(path.string() + " " + (Scratch() / "bad.wav").string(), out), 1) << c.Name;
        EXPECT_NE(out.find("modrender:"), std::string::npos) << c.Name << ": " << out;
    }
    std::string out;
    EXPECT_EQ(RunModrender((Scratch() / "none.mod").string() + " x.wav", out), 1);
    EXPECT_EQ(RunModrender((Scratch() / "tiny.mod").string() + " x.wav --rate=100", out), 2);
}

}  // namespace
