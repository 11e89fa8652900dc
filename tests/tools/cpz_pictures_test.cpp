// cpz and PNG pictures: a palette PNG becomes a colour picture, a 1-bit PNG a one-bit
// picture, the tEXt caption is stored after the pixels; extract writes them back as PNG
// (raw bytes when no PNG gives the same bytes), and PNGs the format cannot hold are refused.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>

#include "../common/files.h"
#include "../common/picture_bytes.h"
#include "store/directory.h"
#include "store/pack.h"
#include "store/sections.h"

namespace {

Bytes ReadAll(const std::string& path)
{
    const std::string s = ReadHostFile(path);
    return Bytes(s.begin(), s.end());
}

// Runs the built tool through the shell and waits for it to end. `args` goes in unquoted, so a
// path with a space would split into two arguments.
int Cpz(const std::string& args, std::string* err = nullptr)
{
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's error text.
    const std::string errFile = std::filesystem::temp_directory_path().string() + "/cpz_pic_err_" + std::to_string(::getpid()) + ".txt";
    const int status = std::system((std::string(BUILD_DIR) + "/cpz " + args + " 2>" + errFile).c_str());
    if (err)
        *err = ReadHostFile(errFile);
    // A child ended by a signal has no exit code and gives -1, so a crash can't pass for the
    // refusal code 1 that the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A palette PNG of `depth` bits with the pixels of `index`, optionally with a caption.
void WritePng(const std::string& path, int w, int h, int depth, const std::function<int(int, int)>& index,
              const char* caption = nullptr, int colourType = PNG_COLOR_TYPE_PALETTE)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256] = {};
    // Entry i is the grey (i, i, i), so no two entries share a colour. Only the first 1 << depth
    // are written: 16 at depth 4, 2 at depth 1.
    for (int i = 0; i < 256; ++i)
        palette[i] = {png_byte(i), png_byte(i), png_byte(i)};
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 1 << depth);
    png_text text{};
    if (caption) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Caption");
        text.text = const_cast<char*>(caption);
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    // The rows below hold one byte per pixel; this makes libpng pack them to `depth` bits. Without
    // it the bytes would be taken as already packed pixels.
    if (depth < 8)
        png_set_packing(png);
    const int channels = colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<png_byte> row(size_t(w * channels));
    for (int y = 0; y < h; ++y) {
        // For RGB, x / channels gives the same pixel for three samples in a row, so red, green and
        // blue get equal values.
        for (int x = 0; x < w * channels; ++x)
            row[size_t(x)] = png_byte(index(x / channels, y));
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

class CpzPictures : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        Dir = MakeScratchDir("cpzpic").string();
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    // Writes the smallest source tree these tests build: one section, one message and the layouts.
    // Pictures are numbered from 1 in the order given. The picture files are left to the caller,
    // and a second call overwrites the text files.
    void Tree(const std::vector<std::string>& pictures)
    {
        std::string manifest = "code 20\nmode 1\nmessages file m.txt\nsection 1 start -2 file s1.txt\n"
                               "layout -2 0 1 0 100 100 70\nlayout -1 0 1 0 100 100 70\nlayout 0 0 1 0 100 100 70\n"
                               "layout 1 2 1 0 100 100 32\n";
        for (const std::string& p : pictures)
            manifest += "picture " + p + "\n";
        // Each temporary stream closes at the end of its statement, so the text is on disk before
        // cpz starts.
        std::ofstream(Dir + "/manifest.txt") << manifest;
        std::ofstream(Dir + "/m.txt") << "uno\n\\<EOF>\n";
        std::ofstream(Dir + "/s1.txt") << "P1\n\\<PAGE>\n\\<END>\n";
    }
    // Picture k of the built archive, unpacked as the reader unpacks it.
    Bytes Stored(int k)
    {
        // The directory is the last DirectoryBlockSize bytes of the archive, so it is found from
        // the end.
        Bytes archive = ReadAll(Dir + "/out/20.cpz");
        IssueDirectoryRecord d;
        EXPECT_TRUE(ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, d));
        uint32_t at = PictureAreaBase(d);
        // PictureTable[1] is the offset of picture 1 from the base, and the lengths follow from
        // index 2. For k = 2 the sum is base + [1] + [2], and the length of the picture is [3].
        for (int i = 1; i <= k; ++i)
            at += d.PictureTable[i];
        Bytes packed(archive.begin() + at, archive.begin() + at + d.PictureTable[k + 1]);
        packed.push_back(0);
        Bytes out(65532);
        UnpackSource source;
        source.Input = packed.data();
        bool overflow = false;
        // Unpack returns the number of bytes it produced; the buffer shrinks to that so the tests
        // can compare whole pictures.
        out.resize(Unpack(uint32_t(packed.size()), out.data(), 65532, source, &overflow));
        return out;
    }
};

// Stays within 0..15, so each value fits in four bits: x = 3, y = 2 gives 23 % 16 = 7.
int Colour(int x, int y)
{
    return (x * 7 + y) % 16;
}

// A chequerboard: 1 where one of x and y is odd and the other even.
int Bit(int x, int y)
{
    return (x ^ y) & 1;
}

TEST_F(CpzPictures, PngPicturesBuildAndExtractExactly)
{
    Tree({"a.png", "b.png", "c.bin"});
    // The widths don't fill whole bytes: 21 pixels of 4 bits take 10.5 bytes, and 13 pixels of 1
    // bit take 13 bits, so the padding at row ends is tested too.
    WritePng(Dir + "/a.png", 21, 5, 4, Colour);
    WritePng(Dir + "/b.png", 13, 4, 1, Bit, "Pie de foto \xe1");   // Latin-1 a-acute
    std::ofstream(Dir + "/c.bin", std::ios::binary) << "raw";
    ASSERT_EQ(Cpz("build " + Dir + " " + Dir + "/out"), 0);
    EXPECT_EQ(Stored(1), MakePicture(21, 5, 4, Colour));
    EXPECT_EQ(Stored(2), MakePicture(13, 4, 1, Bit, "Pie de foto \xA0"));   // code page 437 a-acute
    ASSERT_EQ(Cpz("extract " + Dir + "/out " + Dir + "/back"), 0);
    EXPECT_TRUE(std::filesystem::exists(Dir + "/back/picture01.png"));
    EXPECT_TRUE(std::filesystem::exists(Dir + "/back/picture02.png"));
    // Extracted files are named by picture number, not by their source names, so c.bin comes back
    // as picture03.bin.
    EXPECT_EQ(ReadAll(Dir + "/back/picture03.bin"), Bytes({'r', 'a', 'w'}));
}

TEST_F(CpzPictures, PngsTheFormatCannotHoldAreRefused)
{
    struct Case {
        int W, H, Depth, Type;
        std::function<int(int, int)> Index;
        const char* Caption;
        const char* Expect;
    };
    // Row 1 has colours 10..17, of which 16 and 17 are too high. Row 3 needs 640 * 210 / 2 = 67200
    // bytes for its pixels alone. In row 4, 0x80 and 0x81 are Latin-1 control codes, which have no
    // character in code page 437.
    const Case cases[] = {
        {8, 8, 8, PNG_COLOR_TYPE_PALETTE, [](int x, int) { return x + 10; }, nullptr, "colour numbers above 15"},
        {8, 8, 8, PNG_COLOR_TYPE_RGB, [](int, int) { return 1; }, nullptr, "palette PNG"},
        {640, 210, 4, PNG_COLOR_TYPE_PALETTE, Colour, nullptr, "more than the 65532"},
        {8, 8, 4, PNG_COLOR_TYPE_PALETTE, Colour, "\x80\x81", "caption"},
    };
    for (const Case& c : cases) {
        Tree({"p.png"});
        WritePng(Dir + "/p.png", c.W, c.H, c.Depth, c.Index, c.Caption, c.Type);
        std::string err;
        EXPECT_EQ(Cpz("build " + Dir + " " + Dir + "/out", &err), 1) << c.Expect;
        EXPECT_NE(err.find("p.png"), std::string::npos) << err;
        EXPECT_NE(err.find(c.Expect), std::string::npos) << err;
    }
}

// A PNG of a header, a two-colour palette and a data chunk of nothing: it claims w x h
// pixels in a few dozen bytes.
void WritePngHeader(const std::string& path, png_uint_32 w, png_uint_32 h, int depth)
{
    std::string file = "\x89PNG\r\n\x1a\n";
    // Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while
    // the CRC covers type and data. Both numbers go high byte first.
    auto chunk = [&file](const std::string& type, const std::string& data) {
        const png_uint_32 n = png_uint_32(data.size());
        file += {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        const std::string body = type + data;
        file += body;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        file += {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    };
    chunk("IHDR", {char(w >> 24), char(w >> 16), char(w >> 8), char(w), char(h >> 24), char(h >> 16), char(h >> 8),
                   char(h), char(depth), char(PNG_COLOR_TYPE_PALETTE), 0, 0, 0});
    // The explicit length 6 is needed because the data starts with a zero byte, where a plain C
    // string would end.
    chunk("PLTE", std::string("\0\0\0\xff\xff\xff", 6));
    chunk("IDAT", "");
    WriteHostFile(path, file);
}

// The pixel buffer is sized from the header: a size no picture can have is refused by the
// header alone, with the file's name.
TEST_F(CpzPictures, PngHeadersBeyondThePictureBufferAreRefusedBeforeReading)
{
    struct Case {
        png_uint_32 W, H;
        int Depth;
        const char* Expect;
    };
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. 3000 x 200 at 4 bits takes 300000 bytes.
    // 725 * 725 = 525625 pixels is just over the 524256 that 65532 bytes hold at one bit each.
    for (const Case& c : {Case{65536, 65536, 1, "65536 x 65536 pixels"}, Case{3000, 200, 4, "3000 x 200 pixels"},
                          Case{725, 725, 1, "725 x 725 pixels"}}) {
        Tree({"p.png"});
        WritePngHeader(Dir + "/p.png", c.W, c.H, c.Depth);
        std::string err;
        EXPECT_EQ(Cpz("build " + Dir + " " + Dir + "/out", &err), 1) << c.Expect;
        // File name and size are searched as one string, so the message must give them side by
        // side.
        EXPECT_NE(err.find("p.png: " + std::string(c.Expect)), std::string::npos) << err;
    }
}

} // namespace
