// composer: turns a text score into a four-channel, 31-instrument module, synthesising
// the instruments' samples itself. The score format is described in issue/music/README.md.
//
//   composer SCORE.txt OUT.mod
//   composer --signatures OUT.cpp CODE=MODULE.mod...   the title music's signature of each
//                                                      issue, as the sound set-up's table
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double SampleRate = 8363.0;   // the rate at which period 428 (C-2) plays a sample
constexpr int Rows = 64;
constexpr uint16_t Periods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Instrument {
    int Number = 0;
    std::string Name, Wave = "sine";
    int Volume = 64;
    int BaseMidi = 60;          // concert pitch played at C-2
    double Seconds = 0.5;       // length of a sample that does not loop
    bool Loop = false;
    int Fade = 0;               // volume slide down on the rows after a note's first
    std::vector<int8_t> Data;
    int RepeatStart = 0, RepeatLength = 1;   // words
};

struct Cell {
    uint16_t Period = 0;
    int Instrument = 0;
    int Effect = 0, Param = 0;
    bool HasEffect = false;
};
using Pattern = std::vector<Cell>;   // 64 rows x 4 channels

struct Song {
    std::string Title = "untitled";
    int Tempo = 0, Speed = 0;
    std::map<std::string, Instrument> Instruments;
    std::map<std::string, int> PatternIndex;
    std::vector<Pattern> Patterns;
    std::vector<int> Order;
};

std::string Error;
int LineNumber = 0;

bool Fail(const std::string& message)
{
    if (Error.empty()) Error = "line " + std::to_string(LineNumber) + ": " + message;
    return false;
}

// "C4", "F#3", "Bb5" to a MIDI number; -1 if it is not a note.
int ParseNote(const std::string& s)
{
    static const int names[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
    if (s.empty() || s[0] < 'A' || s[0] > 'G') return -1;
    int semitone = names[s[0] - 'A'];
    size_t i = 1;
    if (i < s.size() && s[i] == '#') { ++semitone; ++i; }
    else if (i < s.size() && s[i] == 'b') { --semitone; ++i; }
    if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    int octave = std::stoi(s.substr(i));
    return (octave + 1) * 12 + semitone;
}

uint32_t Noise()
{
    static uint32_t state = 0x1234567;
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

double NoiseValue()
{
    return (Noise() & 0xFFFF) / 32768.0 - 1.0;
}

// One period of a band-limited waveform at phase t (0..1).
double WaveAt(const std::string& wave, double t, int harmonics)
{
    double v = 0;
    for (int h = 1; h <= harmonics; ++h) {
        double s = std::sin(2 * M_PI * h * t);
        if (wave == "square") v += (h % 2) ? s / h : 0;
        else if (wave == "pulse") v += std::sin(M_PI * h * 0.25) * s / h;   // 25% duty
        else if (wave == "saw") v += s / h;
        else if (wave == "triangle") v += (h % 2) ? ((h / 2) % 2 ? -1 : 1) * s / (h * h) : 0;
        else if (wave == "organ") v += (h <= 4) ? s / (h * h) : 0;
        else v += (h == 1) ? s : 0;
    }
    return v;
}

void Normalise(std::vector<double>& x, double peak)
{
    double top = 1e-9;
    for (double v : x) top = std::max(top, std::fabs(v));
    for (double& v : x) v = v / top * peak;
}

bool Synthesise(Instrument& in)
{
    double f0 = 440.0 * std::pow(2.0, (in.BaseMidi - 69) / 12.0);
    std::vector<double> x;
    const std::string& w = in.Wave;
    if (w == "kick") {
        int n = int(0.30 * SampleRate);
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            double t = i / SampleRate;
            double f = 45 + 110 * std::exp(-t * 28);
            phase += f / SampleRate;
            x.push_back(std::sin(2 * M_PI * phase) * std::exp(-t * 9) + (i < 40 ? NoiseValue() * 0.3 : 0));
        }
    } else if (w == "snare") {
        int n = int(0.22 * SampleRate);
        double low = 0;
        for (int i = 0; i < n; ++i) {
            double t = i / SampleRate;
            low += (NoiseValue() - low) * 0.6;
            x.push_back(low * std::exp(-t * 16) + 0.5 * std::sin(2 * M_PI * 185 * t) * std::exp(-t * 30));
        }
    } else if (w == "hat") {
        int n = int(0.07 * SampleRate);
        double prev = 0;
        for (int i = 0; i < n; ++i) {
            double t = i / SampleRate, s = NoiseValue();
            x.push_back((s - prev) * std::exp(-t * 60));
            prev = s;
        }
    } else if (w == "pluck") {
        // A plucked string: a delay line of one period, averaged as it circulates.
        int period = std::max(2, int(std::lround(SampleRate / f0)));
        std::vector<double> line(period);
        for (double& v : line) v = NoiseValue();
        int n = int(in.Seconds * SampleRate);
        for (int i = 0; i < n; ++i) {
            int k = i % period;
            double v = line[k];
            line[k] = 0.5 * (v + line[(k + 1) % period]) * 0.998;
            x.push_back(v);
        }
    } else if (w == "bell") {
        int n = int(in.Seconds * SampleRate);
        for (int i = 0; i < n; ++i) {
            double t = i / SampleRate;
            double index = 2.2 * std::exp(-t * 4);
            x.push_back(std::sin(2 * M_PI * f0 * t + index * std::sin(2 * M_PI * f0 * 3.5 * t)) * std::exp(-t * 3.2));
        }
    } else if (w == "sine" || w == "square" || w == "pulse" || w == "saw" || w == "triangle" || w == "organ") {
        int harmonics = std::max(1, int(2600 / f0));
        if (in.Loop) {
            // Whole cycles that come out closest to an integer count of samples.
            double perCycle = SampleRate / f0;
            int bestCycles = 1;
            double bestError = 1;
            for (int c = 1; c * perCycle < 4000; ++c) {
                double e = std::fabs(c * perCycle - std::round(c * perCycle)) / (c * perCycle);
                if (e < bestError) { bestError = e; bestCycles = c; }
            }
            int n = int(std::lround(bestCycles * perCycle));
            n += n % 2;
            for (int i = 0; i < n; ++i) x.push_back(WaveAt(w, double(i) * bestCycles / n, harmonics));
        } else {
            int n = int(in.Seconds * SampleRate);
            for (int i = 0; i < n; ++i) {
                double t = i / SampleRate;
                x.push_back(WaveAt(w, f0 * t, harmonics) * std::exp(-t * 3));
            }
        }
    } else {
        return Fail("unknown wave " + w);
    }
    if (x.size() % 2) x.push_back(0);
    Normalise(x, 110);
    in.Data.clear();
    for (double v : x) in.Data.push_back(static_cast<int8_t>(std::lround(v)));
    if (in.Data.size() / 2 > 65535) return Fail("instrument " + in.Name + " is too long");
    if (in.Loop) {
        in.RepeatStart = 0;
        in.RepeatLength = int(in.Data.size() / 2);
    } else {
        in.Data[0] = in.Data[1] = 0;   // the customary silent start of a one-shot sample
    }
    return true;
}

bool ParseInstrument(std::istringstream& words, Song& song)
{
    Instrument in;
    if (!(words >> in.Number >> in.Name)) return Fail("instrument needs a number and a name");
    if (in.Number < 1 || in.Number > 30) return Fail("instrument numbers are 1 to 30");
    std::string option;
    while (words >> option) {
        size_t eq = option.find('=');
        std::string key = option.substr(0, eq), value = eq == std::string::npos ? "" : option.substr(eq + 1);
        if (key == "wave") in.Wave = value;
        else if (key == "volume") in.Volume = std::clamp(std::stoi(value), 0, 64);
        else if (key == "base") { in.BaseMidi = ParseNote(value); if (in.BaseMidi < 0) return Fail("bad base note " + value); }
        else if (key == "seconds") in.Seconds = std::stod(value);
        else if (key == "loop") in.Loop = true;
        else if (key == "fade") in.Fade = std::clamp(std::stoi(value), 0, 15);
        else return Fail("unknown instrument option " + key);
    }
    if (!Synthesise(in)) return false;
    song.Instruments[in.Name] = in;
    return true;
}

bool ParseHex(const std::string& s, int& effect, int& param)
{
    if (s.size() != 3 || !std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return false;
    int v = std::stoi(s, nullptr, 16);
    effect = v >> 8;
    param = v & 0xFF;
    return true;
}

struct ChannelCursor {
    int Row = 0;
    int Length = 4;            // rows of a token that gives none
    std::string Instrument;    // the instrument of a note that names none
};

// One channel's tokens: =INSTRUMENT, or [NOTE|.|-][@INSTRUMENT][/ROWS][!EFF][*EFF]
bool ParseChannel(std::istringstream& words, Song& song, Pattern& pattern, int channel, ChannelCursor& cursor)
{
    std::string token;
    int& row = cursor.Row;
    int& length = cursor.Length;
    std::string& current = cursor.Instrument;
    while (words >> token) {
        if (token[0] == '=') {
            if (!song.Instruments.count(token.substr(1))) return Fail("unknown instrument " + token.substr(1));
            current = token.substr(1);
            continue;
        }
        std::string note = token, instrument, first, all;
        auto cut = [&](char mark, std::string& into) {
            size_t at = note.find(mark);
            if (at == std::string::npos) return;
            size_t end = note.find_first_of("@/!*", at + 1);
            into = note.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
            note.erase(at, end == std::string::npos ? std::string::npos : end - at);
        };
        std::string rows;
        cut('*', all);
        cut('!', first);
        cut('/', rows);
        cut('@', instrument);
        if (!rows.empty()) length = std::stoi(rows);
        if (length < 1) return Fail("a length of at least one row is needed");
        if (!instrument.empty()) {
            if (!song.Instruments.count(instrument)) return Fail("unknown instrument " + instrument);
            current = instrument;
        }
        if (row + length > Rows) return Fail("channel " + std::to_string(channel + 1) + " runs past row 64");
        const Instrument* in = current.empty() ? nullptr : &song.Instruments[current];
        Cell& start = pattern[row * 4 + channel];
        bool sounding = note != "." && note != "-";
        if (note == "-") {
            start.Effect = 0xC;
            start.Param = 0;
            start.HasEffect = true;
        } else if (sounding) {
            if (!in) return Fail("a note before any instrument");
            int midi = note.empty() ? in->BaseMidi : ParseNote(note);
            if (midi < 0) return Fail("bad note " + note);
            int index = midi - in->BaseMidi + 12;
            if (index < 0 || index > 35) return Fail("note " + note + " is outside the range of " + in->Name);
            start.Period = Periods[index];
            start.Instrument = in->Number;
        }
        for (int r = 0; r < length; ++r) {
            Cell& cell = pattern[(row + r) * 4 + channel];
            int effect, param;
            const std::string& code = (r == 0 && !first.empty()) ? first : all;
            if (!code.empty()) {
                if (!ParseHex(code, effect, param)) return Fail("effects are three hexadecimal digits: " + code);
                cell.Effect = effect;
                cell.Param = param;
                cell.HasEffect = true;
            } else if (r > 0 && sounding && in && in->Fade > 0 && !cell.HasEffect) {
                cell.Effect = 0xA;
                cell.Param = in->Fade;
                cell.HasEffect = true;
            }
        }
        row += length;
    }
    return true;
}

bool ParseScore(std::istream& score, Song& song)
{
    std::string line;
    Pattern* pattern = nullptr;
    ChannelCursor cursors[4];
    while (std::getline(score, line)) {
        ++LineNumber;
        // A comment starts with a "#" that begins a word ("G#4" is a note).
        for (size_t at = line.find('#'); at != std::string::npos; at = line.find('#', at + 1)) {
            if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') {
                line.erase(at);
                break;
            }
        }
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        if (word == "title") {
            std::getline(words >> std::ws, song.Title);
        } else if (word == "tempo") {
            words >> song.Tempo;
            if (song.Tempo < 32 || song.Tempo > 255) return Fail("tempo is 32 to 255");
        } else if (word == "speed") {
            words >> song.Speed;
            if (song.Speed < 1 || song.Speed > 31) return Fail("speed is 1 to 31");
        } else if (word == "instrument") {
            if (!ParseInstrument(words, song)) return false;
        } else if (word == "pattern") {
            std::string name;
            if (!(words >> name)) return Fail("pattern needs a name");
            if (song.PatternIndex.count(name)) return Fail("pattern " + name + " given twice");
            song.PatternIndex[name] = int(song.Patterns.size());
            song.Patterns.emplace_back(Rows * 4);
            pattern = &song.Patterns.back();
            for (ChannelCursor& c : cursors) c = ChannelCursor{};
        } else if (word.size() == 2 && word[0] >= '1' && word[0] <= '4' && word[1] == ':') {
            if (!pattern) return Fail("a channel line outside a pattern");
            int c = word[0] - '1';
            if (!ParseChannel(words, song, *pattern, c, cursors[c])) return false;
        } else if (word == "order") {
            std::string name;
            while (words >> name) {
                if (!song.PatternIndex.count(name)) return Fail("unknown pattern " + name);
                song.Order.push_back(song.PatternIndex[name]);
            }
        } else {
            return Fail("unknown word " + word);
        }
    }
    if (song.Order.empty() || song.Order.size() > 128) return Fail("the order must name 1 to 128 patterns");
    // Speed and tempo go on the first row of the song, in a channel with no effect there.
    Pattern& first = song.Patterns[song.Order[0]];
    for (int setting : {song.Speed, song.Tempo}) {
        if (setting == 0) continue;
        int c = 0;
        while (c < 4 && first[c].HasEffect) ++c;
        if (c == 4) return Fail("no free channel for speed or tempo on the first row");
        first[c].Effect = 0xF;
        first[c].Param = setting;
        first[c].HasEffect = true;
    }
    return true;
}

void PutWord(std::vector<uint8_t>& out, int v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

std::vector<uint8_t> BuildModule(const Song& song)
{
    std::vector<uint8_t> out;
    auto putName = [&](const std::string& name, size_t width) {
        for (size_t i = 0; i < width; ++i) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
    };
    putName(song.Title, 20);
    std::vector<const Instrument*> byNumber(32, nullptr);
    for (const auto& [name, in] : song.Instruments) byNumber[in.Number] = &in;
    for (int i = 1; i <= 31; ++i) {
        const Instrument* in = byNumber[i];
        putName(in ? in->Name : "", 22);
        PutWord(out, in ? int(in->Data.size() / 2) : 0);
        out.push_back(0);
        out.push_back(uint8_t(in ? in->Volume : 0));
        PutWord(out, in ? in->RepeatStart : 0);
        PutWord(out, in ? in->RepeatLength : 1);
    }
    out.push_back(uint8_t(song.Order.size()));
    out.push_back(127);
    for (int i = 0; i < 128; ++i) out.push_back(uint8_t(i < int(song.Order.size()) ? song.Order[i] : 0));
    for (char c : std::string("M.K.")) out.push_back(uint8_t(c));
    int highest = *std::max_element(song.Order.begin(), song.Order.end());
    for (int p = 0; p <= highest; ++p) {
        for (const Cell& cell : song.Patterns[p]) {
            out.push_back(uint8_t((cell.Instrument & 0x10) | (cell.Period >> 8)));
            out.push_back(uint8_t(cell.Period));
            out.push_back(uint8_t((cell.Instrument & 0x0F) << 4 | cell.Effect));
            out.push_back(uint8_t(cell.Param));
        }
    }
    for (int i = 1; i <= 31; ++i)
        if (byNumber[i]) for (int8_t s : byNumber[i]->Data) out.push_back(uint8_t(s));
    return out;
}

// The bytes the sound set-up compares, 1, 2, 3 and 5 of the eight at offset 13000, of each
// issue's title music, written as the program's table of them.
int WriteSignatures(const std::string& path, const std::vector<std::string>& pairs)
{
    std::ostringstream table;
    for (const std::string& pair : pairs) {
        const size_t eq = pair.find('=');
        const std::string code = pair.substr(0, eq == std::string::npos ? 0 : eq);
        if (code.size() != 2) {
            std::fprintf(stderr, "composer: %s: give the issue code and the module as CODE=MODULE.mod\n", pair.c_str());
            return 2;
        }
        const std::string name = pair.substr(eq + 1);
        std::ifstream in(name, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "composer: cannot read %s\n", name.c_str());
            return 1;
        }
        std::vector<uint8_t> module((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (module.size() < 13008) {
            std::fprintf(stderr, "composer: %s is too small to carry a signature\n", name.c_str());
            return 1;
        }
        table << "    {\"" << code << "\", {";
        const int bytes[4] = {1, 2, 3, 5};
        for (int i = 0; i < 4; ++i) table << (i ? ", " : "") << int(module[13000 + bytes[i]]);
        table << "}},\n";
    }
    std::ofstream sig(path);
    sig << "// Generated by the composer from each sample issue's title music; do not edit.\n"
        << "#include \"shell/soundsetup.h\"\n\n"
        << "extern const TitleMusicSignature TitleMusicSignatures[] = {\n" << table.str() << "};\n"
        << "extern const int TitleMusicSignatureCount = " << pairs.size() << ";\n";
    if (!sig.flush()) {
        std::fprintf(stderr, "composer: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files(argv + 1, argv + argc);
    if (files.size() >= 3 && files[0] == "--signatures")
        return WriteSignatures(files[1], std::vector<std::string>(files.begin() + 2, files.end()));
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: composer SCORE.txt OUT.mod\n"
                             "       composer --signatures OUT.cpp CODE=MODULE.mod...\n");
        return 2;
    }
    std::ifstream score(files[0]);
    if (!score) {
        std::fprintf(stderr, "composer: cannot open %s\n", files[0].c_str());
        return 1;
    }
    Song song;
    if (!ParseScore(score, song)) {
        std::fprintf(stderr, "composer: %s: %s\n", files[0].c_str(), Error.c_str());
        return 1;
    }
    std::vector<uint8_t> module = BuildModule(song);
    std::ofstream out(files[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(module.data()), std::streamsize(module.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "composer: cannot write %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}
