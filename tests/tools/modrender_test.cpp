// modrender run as a child process on modules made here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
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
    // Two rows of six ticks; the song stops as it reads row 1 on the twelfth tick and the row
    // plays its five ticks more, labelled 1 .. 5 as the player counts them.
    ASSERT_EQ(lines.size(), 17u);
    auto sampleOfTick = [](long k) { return 254 * k - 1 + (254 * k) / 714; };
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i][0], sampleOfTick(long(i) + 1)) << "sample of tick " << i;
        EXPECT_EQ(lines[i][3], long((i + 1) % 6)) << "tick within the row";
    }
    EXPECT_EQ(lines[5][1], 0);   // row 0 of position 0 was read at the sixth tick
    EXPECT_EQ(lines[5][2], 0);
    EXPECT_EQ(lines[5][4], 428);
    EXPECT_EQ(lines[5][5], 48);
    EXPECT_EQ(lines[6][4], 426);  // the portamento of row 0
    EXPECT_EQ(lines[10][4], 418);
    for (size_t i = 11; i < 17; ++i) EXPECT_EQ(lines[i][2], 1) << "row 1 read at the twelfth tick";
    // The WAV: mono 8-bit at 13112 Hz, up to the sample on which row 2 would be read.
    std::ifstream w(wav, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(w)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 13112);
    EXPECT_EQ(bytes[34], 8);
    EXPECT_EQ(bytes.size() - 44, size_t(sampleOfTick(18) + 1));
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

size_t CountLines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// A module made here: one pattern of `rows` notes set by the caller, instrument 1 a looping
// square wave of 64 bytes, the song `positions` long.
struct SmallModule {
    std::vector<uint8_t> Bytes = std::vector<uint8_t>(1084, 0);
    std::vector<uint8_t> Patterns;
    explicit SmallModule(int patterns = 1, int positions = 1)
    {
        Bytes[20 + 23] = 32;   // 32 words
        Bytes[20 + 25] = 64;
        Bytes[20 + 29] = 32;   // repeat the whole sample
        Bytes[950] = uint8_t(positions);
        for (int p = 0; p < positions; ++p) Bytes[952 + p] = uint8_t(p % patterns);
        std::copy_n("M.K.", 4, Bytes.begin() + 1080);
        Patterns.assign(1024 * patterns, 0);
    }
    void Note(int pattern, int row, int channel, uint16_t period, int instrument, int effect, int param)
    {
        uint8_t* n = &Patterns[pattern * 1024 + row * 16 + channel * 4];
        n[0] = uint8_t((instrument & 0x10) | (period >> 8));
        n[1] = uint8_t(period);
        n[2] = uint8_t((instrument & 0x0F) << 4 | effect);
        n[3] = uint8_t(param);
    }
    std::filesystem::path Write(const std::string& name) const
    {
        std::vector<uint8_t> all = Bytes;
        all.insert(all.end(), Patterns.begin(), Patterns.end());
        for (int i = 0; i < 64; ++i) all.push_back(i < 32 ? 100 : uint8_t(-100));
        auto path = Scratch() / name;
        ::Write(path, all);
        return path;
    }
};

// The song's last row holds a long note: the WAV keeps all of it, sounding to the end.
TEST(Modrender, LastRowPlaysToItsEnd)
{
    SmallModule m;
    m.Note(0, 1, 0, 428, 1, 0, 0);
    m.Note(0, 1, 1, 0, 0, 0xD, 0);   // row 1 is the song's last
    std::string out;
    auto wav = Scratch() / "last.wav";
    ASSERT_EQ(RunModrender(m.Write("last.mod").string() + " " + wav.string(), out), 0) << out;
    std::vector<uint8_t> bytes = ReadAll(wav);
    // Five ticks before row 0, row 0, and row 1's six ticks, up to where row 2 would be read.
    const long ticks = 18, samples = 254 * ticks + (254 * ticks) / 714;
    ASSERT_EQ(long(bytes.size()) - 44, samples);
    // The note sounds over the whole of row 1 (a square wave: never at rest).
    long rowStart = 254 * 12 + (254 * 12) / 714;
    long silent = 0;
    for (long i = rowStart; i < samples; ++i) silent += bytes[44 + i] == 0x80;
    EXPECT_EQ(silent, 0);
    EXPECT_NE(bytes.back(), 0x80);
}

// A song whose jumps keep it going ends after the row that leads back, or plays the loop
// --loops=N more times.
TEST(Modrender, LoopingSongEndsWhereItComesBack)
{
    SmallModule m(2, 2);
    m.Note(0, 0, 0, 428, 1, 0, 0);
    m.Note(0, 0, 1, 0, 0, 0xF, 0x04);     // speed 4 from here on
    m.Note(0, 1, 1, 0, 0, 0xD, 0x00);
    m.Note(1, 0, 0, 320, 1, 0, 0);
    m.Note(1, 1, 1, 0, 0, 0xB, 0x00);     // back to position 0 for ever
    auto mod = m.Write("loop.mod");
    struct Case { int Loops; size_t Lines; };
    // Five ticks before the first row, then rows of four ticks (F04 acts on its own row): 0/0
    // read at speed 6, 0/1, 1/0, 1/1, 0/0 again (now read at speed 4), and back at 0/1, where
    // it ends; each more pass is four rows.
    for (Case c : {Case{0, 5 + 5 * 4}, Case{1, 5 + 5 * 4 + 16}, Case{3, 5 + 5 * 4 + 48}}) {
        SCOPED_TRACE(c.Loops);
        std::string out;
        auto trace = Scratch() / "loop.txt";
        ASSERT_EQ(RunModrender(mod.string() + " " + (Scratch() / "loop.wav").string() + " --trace=" + trace.string() +
                                   " --loops=" + std::to_string(c.Loops), out), 0) << out;
        EXPECT_NE(out.find("the song loops back to position 0, row 1: ending here"), std::string::npos) << out;
        EXPECT_EQ(CountLines(trace), c.Lines);
    }
}

// The runs between events and the per-sample routine give the same WAV and trace, on
// several devices, with effects that change steps and volumes every tick, and (where
// Debian's tecnoballz-data is installed) on real modules.
TEST(Modrender, RunsAndPerSampleRoutineAgree)
{
    SmallModule m(1, 1);
    m.Note(0, 0, 0, 428, 1, 0x4, 0x46);
    m.Note(0, 0, 1, 300, 1, 0xA, 0x02);
    m.Note(0, 0, 2, 214, 1, 0x0, 0x47);
    m.Note(0, 0, 3, 856, 1, 0x9, 0x01);
    m.Note(0, 1, 0, 0, 0, 0xF, 0x7D);
    m.Note(0, 3, 1, 500, 1, 0x3, 0x08);
    m.Note(0, 5, 3, 320, 1, 0xE, 0xD2);
    m.Note(0, 6, 2, 0, 0, 0xE, 0xE2);
    m.Note(0, 9, 0, 0, 0, 0xF, 0x03);
    m.Note(0, 12, 1, 0, 0, 0xD, 0x00);
    std::vector<std::pair<std::string, std::string>> runs;
    std::string mod = m.Write("agree.mod").string();
    for (const char* args : {" --device=1", " --device=0", " --device=4 --rate=45000", " --device=7 --rate=5000", " --device=11"})
        runs.push_back({mod, args});
    const std::filesystem::path debian = "/usr/share/games/tecnoballz/musics";
    if (std::filesystem::exists(debian / "tecnoballz.mod")) {
        runs.push_back({(debian / "tecnoballz.mod").string(), " --seconds=30"});
        runs.push_back({(debian / "area4-game.mod").string(), " --device=4 --seconds=20"});
    } else {
        std::printf("tecnoballz-data is not installed: its modules are not compared\n");
    }
    for (const auto& [file, args] : runs) {
        SCOPED_TRACE(file + args);
        std::vector<uint8_t> wav[2], trace[2];
        for (int way = 0; way < 2; ++way) {
            auto w = Scratch() / "agree.wav", t = Scratch() / "agree.txt";
            std::string out;
            ASSERT_EQ(RunModrender(file + " " + w.string() + " --trace=" + t.string() + args + (way ? " --per-sample" : ""), out), 0) << out;
            wav[way] = ReadAll(w);
            trace[way] = ReadAll(t);
        }
        EXPECT_GT(wav[0].size(), 1000u);
        EXPECT_GT(trace[0].size(), 100u);
        EXPECT_TRUE(wav[0] == wav[1]) << "the WAVs differ";
        EXPECT_TRUE(trace[0] == trace[1]) << "the traces differ";
    }
}

// area4-game.mod jumps past its song length into positions that jump back to themselves.
TEST(Modrender, JumpingSongFromDebianEnds)
{
    const std::filesystem::path area4 = "/usr/share/games/tecnoballz/musics/area4-game.mod";
    if (!std::filesystem::exists(area4)) GTEST_SKIP() << "tecnoballz-data is not installed (apt-get install tecnoballz-data)";
    std::string out;
    auto wav = Scratch() / "area4.wav";
    ASSERT_EQ(RunModrender(area4.string() + " " + wav.string(), out), 0) << out;
    EXPECT_NE(out.find("the song loops back to position"), std::string::npos) << out;
    size_t bytes = std::filesystem::file_size(wav);
    EXPECT_GT(bytes, 44u + 13112u * 30);
    EXPECT_LT(bytes, 44u + 13112u * 600);   // well before the default limit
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

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An output is never the module itself, nor written through a link, a FIFO or a device; a
// refusal names the file and leaves everything as it was.
TEST(Modrender, RefusesOutputsThatAreTheModuleOrNoRegularFile)
{
    namespace fs = std::filesystem;
    const fs::path dir = Scratch() / "outputs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::vector<uint8_t> module = TinyModule();
    const fs::path mod = dir / "song.mod";
    Write(mod, module);
    fs::create_hard_link(mod, dir / "hard.mod");
    Write(dir / "victim", {'v'});
    fs::create_symlink(dir / "victim", dir / "link.wav");
    fs::create_symlink(dir / "absent", dir / "dangling.wav");
    ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0644), 0);
    struct Case { std::string Args; const char* Expect; };
    const Case cases[] = {
        {mod.string() + " " + mod.string(), "is the module itself"},
        {mod.string() + " " + (dir / "hard.mod").string(), "is the module itself"},
        {mod.string() + " " + (dir / "x.wav").string() + " --trace=" + mod.string(), "is the module itself"},
        {mod.string() + " " + (dir / "link.wav").string(), "link.wav: a symbolic link"},
        {mod.string() + " " + (dir / "dangling.wav").string(), "dangling.wav: a symbolic link"},
        {mod.string() + " " + (dir / "fifo.wav").string(), "fifo.wav: a FIFO"},
        {mod.string() + " /dev/full", "/dev/full: a device"},
        {mod.string() + " " + (dir / "x.wav").string() + " --trace=" + (dir / "fifo.wav").string(), "fifo.wav: a FIFO"},
        {mod.string() + " " + (dir / "x.wav").string() + " --trace=" + (dir / "x.wav").string(), "the same file"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(RunModrender(c.Args, out), 1) << c.Args;
        EXPECT_NE(out.find(c.Expect), std::string::npos) << c.Args << ": " << out;
    }
    EXPECT_EQ(ReadBytes(mod), module);
    EXPECT_EQ(ReadBytes(dir / "victim"), std::vector<uint8_t>{'v'});
    EXPECT_FALSE(fs::exists(dir / "absent"));
    EXPECT_FALSE(fs::exists(dir / "x.wav"));
    std::string out;
    EXPECT_EQ(RunModrender(mod.string() + " - --trace=-", out), 2) << out;
}

// "-" is standard output, which gets the same bytes as a file; a write error there ends with 1.
TEST(Modrender, StandardOutputAndItsWriteErrors)
{
    namespace fs = std::filesystem;
    const fs::path mod = Scratch() / "stdout.mod", wav = Scratch() / "stdout.wav", piped = Scratch() / "piped.wav",
                   err = Scratch() / "stdout.err";
    Write(mod, TinyModule());
    auto run = [&](const std::string& args, const std::string& out) {
        const int status = std::system((std::string(BUILD_DIR) + "/modrender " + args + " >" + out + " 2>" + err.string()).c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    auto said = [&] {
        std::ifstream in(err);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    ASSERT_EQ(run(mod.string() + " " + wav.string(), "/dev/null"), 0) << said();
    ASSERT_EQ(run(mod.string() + " -", piped.string()), 0) << said();
    EXPECT_EQ(ReadBytes(piped), ReadBytes(wav));
    EXPECT_GT(ReadBytes(wav).size(), 44u);
    EXPECT_NE(said().find("-: "), std::string::npos) << said();   // the summary went with the messages
    EXPECT_EQ(run(mod.string() + " -", "/dev/full"), 1);
    EXPECT_NE(said().find("standard output: cannot be written"), std::string::npos) << said();
    EXPECT_EQ(run(mod.string() + " " + wav.string() + " --trace=-", "/dev/full"), 1);
    EXPECT_NE(said().find("standard output: cannot be written"), std::string::npos) << said();
    EXPECT_EQ(run(mod.string() + " " + wav.string(), "/dev/full"), 1);   // the summary itself
    EXPECT_NE(said().find("standard output: cannot be written"), std::string::npos) << said();
}
}  // namespace
