// Pictures of the source tree as PNG files: a 1-bit PNG is a one-bit picture (index 1 a
// set bit), any other palette PNG a colour picture (index = colour number 0..15). A tEXt
// chunk "Caption" is the caption stored after the pixels.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>

#include "cpz.h"
#include "platform/keyboard.h"
#include "store/sections.h"
#include "toolkit/pictures.h"

namespace {

constexpr char CaptionKey[] = "Caption";

// An image of colour numbers, one byte a pixel.
struct IndexedImage {
    uint32_t Width = 0, Height = 0;
    bool OneBit = false;
    // Row after row, Width x Height bytes; a one-bit picture holds just 0 and 1.
    std::vector<uint8_t> Pixels;
    Bytes Caption;   // code page 437
};

// Low byte first: 319 is stored as 0x3F, 0x01. Both bytes must already exist in out.
void PutWordAt(Bytes& out, uint32_t at, uint16_t w)
{
    out[at] = uint8_t(w);
    out[at + 1] = uint8_t(w >> 8);
}

// The unpacked picture as the reader's buffer holds it.
Bytes EncodePicture(const IndexedImage& img)
{
    // n is the bytes of one plane of one line, rounded up, so 9 pixels take 2. At 320 x 200 n is
    // 40: a colour picture takes 4 + 40 * 4 * 200 = 32004 bytes, a one-bit picture 8004.
    const uint32_t n = (img.Width + 7) / 8, planes = img.OneBit ? 1 : 4;
    Bytes out(4 + size_t(n) * planes * img.Height, 0);
    // Stored less one, so that a side of 65536 still fits in 16 bits.
    PutWordAt(out, 0, uint16_t(img.Width - 1));
    PutWordAt(out, 2, uint16_t(img.Height - 1));
    for (uint32_t y = 0; y < img.Height; ++y)
        for (uint32_t x = 0; x < img.Width; ++x) {
            uint8_t v = img.Pixels[size_t(y) * img.Width + x];
            // The planes of a line follow each other, plane p holding bit p of the pixels, with
            // the leftmost pixel in bit 7. Colour 5 at x = 9 sets mask 0x40 in the second byte of
            // planes 0 and 2.
            for (uint32_t p = 0; p < planes; ++p)
                if ((v >> p) & 1) out[4 + (size_t(y) * planes + p) * n + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    if (!img.Caption.empty()) {
        out.push_back(0);
        out.push_back(0);
        // Stored inverted, 'A' (65) as 190, and closed by a plain 13. Character 242 would invert
        // to 13 and end the caption early; it is the greater-or-equal sign, which Latin-1 lacks,
        // so no PNG caption yields it.
        for (uint8_t c : img.Caption) out.push_back(uint8_t(~c));
        out.push_back(13);
    }
    return out;
}

// Reads the picture back from its unpacked bytes; false when they are not of the form
// EncodePicture writes (then only the raw bytes keep it exactly).
bool DecodePicture(const Bytes& data, IndexedImage& img)
{
    if (data.size() < 4) return false;
    img.Width = uint32_t(data[0] | data[1] << 8) + 1;
    img.Height = uint32_t(data[2] | data[3] << 8) + 1;
    const uint64_t n = (img.Width + 7) / 8;
    const uint64_t colourSize = 4 + n * 4 * img.Height, oneBitSize = 4 + n * img.Height;
    // The size alone tells the kinds apart: at 320 x 200, 32004 bytes or more are taken as colour,
    // and 8004 to 32003 as one-bit with the surplus read as caption.
    img.OneBit = data.size() < colourSize;
    const uint64_t end = img.OneBit ? oneBitSize : colourSize;
    // Tested before the pixel buffer is sized, so a header that claims more than the data holds
    // allocates nothing.
    if (data.size() < end) return false;
    const uint32_t planes = img.OneBit ? 1 : 4;
    img.Pixels.assign(size_t(img.Width) * img.Height, 0);
    for (uint32_t y = 0; y < img.Height; ++y)
        for (uint32_t x = 0; x < img.Width; ++x)
            for (uint32_t p = 0; p < planes; ++p)
                if (data[4 + (size_t(y) * planes + p) * n + x / 8] & (0x80 >> (x % 8)))
                    img.Pixels[size_t(y) * img.Width + x] |= uint8_t(1 << p);
    img.Caption.clear();
    // The two bytes after the pixels are skipped unread, and a missing 13 ends the caption at the
    // end of the data. PictureToPng finds such deviations by encoding again and comparing.
    for (uint64_t i = end + 2; i < data.size() && data[i] != 13; ++i) img.Caption.push_back(uint8_t(~data[i]));
    return true;
}

// The caption between code page 437 and PNG text (Latin-1).
bool CaptionFromLatin1(const char* text, size_t length, Bytes& out)
{
    out.clear();
    for (size_t i = 0; i < length; ++i) {
        // Latin-1 codes equal the first 256 Unicode code points, so the byte is its own code
        // point. The cast keeps values from 0x80 up from turning negative.
        uint8_t c = UnicodeToCp437(uint8_t(text[i]));
        if (c == 0 || c == 13) return false;
        out.push_back(c);
    }
    return out.size() <= size_t(PictureCaptionMax);
}

// Fails on characters outside Latin-1, such as the Greek letters and box lines of code page 437.
bool CaptionToLatin1(const Bytes& caption, std::string& out)
{
    out.clear();
    for (uint8_t c : caption) {
        uint32_t u = Cp437ToUnicode(c);
        if (u == 0 || u > 255) return false;
        out.push_back(char(u));
    }
    return true;
}

// ReadPng takes the pixel indices and does not look at the palette, so these colours matter only
// to whoever views the PNG.
const png_color Palette[16] = {
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170}, {170, 0, 0}, {170, 0, 170}, {170, 85, 0},
    {170, 170, 170}, {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255}, {255, 85, 85},
    {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// The PNG's bytes, read by libpng from memory.
struct PngInput {
    const Bytes& Data;
    size_t At = 0;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    PngInput& in = *static_cast<PngInput*>(png_get_io_ptr(png));
    if (length > in.Data.size() - in.At) png_error(png, "the file ends early");
    std::copy_n(in.Data.begin() + long(in.At), length, out);
    in.At += length;
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t length)
{
    Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

void FlushPngBytes(png_structp) {}

// libpng's limits, set to what an issue's picture can be: 65536 pixels each way (its size
// words), no ancillary chunk larger than a picture's store, and only a few of them kept, so
// that a header or chunk length that claims gigabytes is refused before it is allocated.
constexpr uint32_t PngSideLimit = 65536;
constexpr png_alloc_size_t PngChunkLimit = 65535;
constexpr uint32_t PngChunkCacheLimit = 16;

// The chunk lengths as the file gives them, checked before libpng reads it: for a chunk that
// claims more than the file holds, or an ancillary chunk larger than the limit, libpng would
// first allocate the length claimed (its chunk limit only warns there).
bool CheckPngChunks(const Bytes& data, std::string& error)
{
    static const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < 8 || !std::equal(Signature, Signature + 8, data.begin())) {
        error = "not a PNG file";
        return false;
    }
    for (size_t at = 8; at + 8 <= data.size();) {
        const uint32_t length = uint32_t(data[at] << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]);
        std::string type(data.begin() + long(at) + 4, data.begin() + long(at) + 8);
        if (!std::all_of(type.begin(), type.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
            type = "?";
        if (length > data.size() - at - 8) {
            error = "chunk " + type + " claims " + std::to_string(length) + " bytes, more than the file holds";
            return false;
        }
        if (type != "IDAT" && length > PngChunkLimit) {
            error = "chunk " + type + " is " + std::to_string(length) + " bytes, more than the " +
                    std::to_string(PngChunkLimit) + " a picture of an issue may carry";
            return false;
        }
        if (type == "IEND") break;
        at += 12 + size_t(length);
    }
    return true;
}

bool ReadPng(const Bytes& data, IndexedImage& img, std::string& error)
{
    if (!CheckPngChunks(data, error)) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "no memory for the PNG reader";
        return false;
    }
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "not a readable PNG file";
        return false;
    }
    png_set_user_limits(png, PngSideLimit, PngSideLimit);
    png_set_chunk_malloc_max(png, PngChunkLimit);
    png_set_chunk_cache_max(png, PngChunkCacheLimit);
    PngInput input{data};
    png_set_read_fn(png, &input, ReadPngBytes);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
    img.Width = png_get_image_width(png, info);
    img.Height = png_get_image_height(png, info);
    bool indexed = type == PNG_COLOR_TYPE_PALETTE || (type == PNG_COLOR_TYPE_GRAY && depth == 1);
    bool sizeOk = img.Width >= 1 && img.Width <= 65536 && img.Height >= 1 && img.Height <= 65536;
    // The header alone sizes the pixel buffer: a picture the reader's buffer cannot hold is
    // refused before any pixel is read.
    const uint64_t unpacked = 4 + uint64_t((img.Width + 7) / 8) * (depth == 1 ? 1 : 4) * img.Height;
    if (indexed && sizeOk && unpacked > PictureBufferSize) {
        error = std::to_string(img.Width) + " x " + std::to_string(img.Height) + " pixels unpack to " +
                std::to_string(unpacked) + " bytes, more than the 65532 of the picture buffer";
        indexed = false;
    }
    if (indexed && sizeOk) {
        img.OneBit = depth == 1;
        if (depth < 8) png_set_packing(png);
        png_read_update_info(png, info);
        img.Pixels.assign(size_t(img.Width) * img.Height, 0);
        rows.resize(img.Height);
        for (uint32_t y = 0; y < img.Height; ++y) rows[y] = &img.Pixels[size_t(y) * img.Width];
        png_read_image(png, rows.data());
        png_textp text = nullptr;
        int count = png_get_text(png, info, &text, nullptr);
        img.Caption.clear();
        for (int i = 0; i < count; ++i)
            if (std::string(text[i].key) == CaptionKey && !CaptionFromLatin1(text[i].text, text[i].text_length, img.Caption)) {
                error = "the caption has more than 80 characters or one without a code page 437 form";
                indexed = false;
            }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    if (!sizeOk) {
        error = "a picture is 1 to 65536 pixels wide and high";
        return false;
    }
    if (!indexed) {
        if (error.empty()) error = "a picture is a palette PNG (1-bit: one-bit picture; 2 to 8 bits: 16 colours)";
        return false;
    }
    for (uint8_t v : img.Pixels)
        if (v > 15) {
            error = "colour numbers above 15";
            return false;
        }
    return true;
}

bool WritePng(const IndexedImage& img, Bytes& out)
{
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::string caption;
    CaptionToLatin1(img.Caption, caption);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, WritePngBytes, FlushPngBytes);
    png_set_IHDR(png, info, img.Width, img.Height, img.OneBit ? 1 : 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_color mono[2] = {{0, 0, 0}, {255, 255, 255}};
    png_set_PLTE(png, info, img.OneBit ? mono : Palette, img.OneBit ? 2 : 16);
    png_text text{};
    if (!caption.empty()) {
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>(CaptionKey);
        text.text = caption.data();
        text.text_length = caption.size();
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    png_set_packing(png);
    std::vector<uint8_t> row(img.Width);
    for (uint32_t y = 0; y < img.Height; ++y) {
        std::copy_n(&img.Pixels[size_t(y) * img.Width], img.Width, row.begin());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Unpacks a stored picture as the reader does: the input limit is one byte past it.
bool UnpackStored(const Bytes& packed, Bytes& out)
{
    Bytes input(packed);
    input.push_back(0);
    out.assign(PictureBufferSize, 0);
    UnpackSource source;
    source.Input = input.data();
    bool overflow = false;
    // out starts at the full buffer size and shrinks to the length Unpack returns.
    out.resize(Unpack(uint32_t(input.size()), out.data(), PictureBufferSize, source, &overflow));
    return !overflow;
}

} // namespace

bool PngToPicture(const Bytes& png, Bytes& packed, std::string& error)
{
    IndexedImage img;
    if (!ReadPng(png, img, error)) return false;
    Bytes data = EncodePicture(img);
    if (data.size() > PictureBufferSize) {
        error = "unpacks to " + std::to_string(data.size()) + " bytes, more than the 65532 of the picture buffer";
        return false;
    }
    packed = PackOptimal(data);
    if (packed.size() > 65535) {
        error = "packs to more than 65535 bytes";
        return false;
    }
    return true;
}

bool PictureToPng(const Bytes& packed, Bytes& png)
{
    Bytes data;
    IndexedImage img;
    if (!UnpackStored(packed, data) || !DecodePicture(data, img)) return false;
    std::string caption;
    if (!CaptionToLatin1(img.Caption, caption) || img.Caption.size() > size_t(PictureCaptionMax)) return false;
    if (EncodePicture(img) != data || PackOptimal(data) != packed) return false;
    return WritePng(img, png);
}

// Unlike PictureToPng it asks for no exact round trip, so pictures packed in another way are
// accepted too. out is changed only on success.
bool DecodeStoredPicture(const Bytes& packed, StoredPicture& out)
{
    Bytes data;
    IndexedImage img;
    if (!UnpackStored(packed, data) || !DecodePicture(data, img)) return false;
    out = {img.Width, img.Height, img.OneBit, std::move(img.Pixels), std::move(img.Caption)};
    return true;
}
