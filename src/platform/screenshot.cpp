/*
 * Turns the virtual screen into pixels, from the framebuffer or the text screen as the video mode
 * says, and saves them as a PNG file. Both savers draw into one static buffer and end in the same
 * file writer; the window variant puts a scaling pass in between. That pass works out column and
 * row weights separately and multiplies them for each output pixel. As the buffer is shared, two
 * saves must not run at the same time.
 */
#include "platform/screenshot.h"

#include <algorithm>
#include <cstdio>

#include "platform/pngwrite.h"
#include "platform/video.h"

void BuildScreenPicture(uint32_t* out, int& width, int& height)
{
    if (Video.GraphicsMode) {
        width = Video.Width;
        height = Video.Height;
        ConvertFrame(Video, out);
    } else {
        width = TextPictureWidth;
        height = TextPictureHeight;
        ConvertTextScreen(Video, out);
    }
}

namespace {

uint32_t Picture[FrameMaxWidth * FrameMaxHeight];

bool WritePngFile(const std::string& path, const uint32_t* pixels, int w, int h)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = WritePng(f, pixels, w, h);
    // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close; a
    // half-written file is then removed.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}

// One row or column of n samples, each repeated `factor` times, averaged down to m: output
// i covers [i * n * factor, (i + 1) * n * factor) and sample j [j * factor * m, (j + 1) *
// factor * m), both in units of 1 / m of an enlarged pixel, so the weights are whole numbers.
struct Weight { int Source, Amount; };
std::vector<std::vector<Weight>> AreaWeights(int n, int m, int factor)
{
    std::vector<std::vector<Weight>> weights(static_cast<size_t>(m));
    // For 350 rows shown as 480 the factor is 2, so span is 700 and block 960. Output 0 takes 700
    // from sample 0; output 1 covers 700 to 1400 and takes 260 from sample 0 and 440 from sample
    // 1.
    const long span = long(n) * factor, block = long(factor) * m;
    for (int i = 0; i < m; ++i) {
        const long from = i * span, to = from + span;
        for (int j = int(from / block); j < n && j * block < to; ++j) {
            const long overlap = std::min(to, (j + 1) * block) - std::max(from, j * block);
            if (overlap > 0) weights[size_t(i)].push_back({j, int(overlap)});
        }
    }
    return weights;
}

}  // namespace

bool SaveScreenshot(const std::string& path)
{
    int w, h;
    BuildScreenPicture(Picture, w, h);
    return WritePngFile(path, Picture, w, h);
}

void ScaleToWindowAspect(const uint32_t* in, int w, int h, std::vector<uint32_t>& out, int& outWidth,
                         int& outHeight)
{
    outWidth = w;
    outHeight = w * 3 / 4;
    const int factor = std::max({1, (outWidth + w - 1) / w, (outHeight + h - 1) / h});
    const auto across = AreaWeights(w, outWidth, factor), down = AreaWeights(h, outHeight, factor);
    // The weights of one output add up to n * factor in each direction, so this product is the
    // divisor that keeps a plain area's colour unchanged; half of it is added below to round to
    // nearest.
    const long total = long(w) * factor * long(h) * factor;
    out.assign(size_t(outWidth) * size_t(outHeight), 0);
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x) {
            long sum[3] = {0, 0, 0};
            for (const Weight& dy : down[size_t(y)])
                for (const Weight& dx : across[size_t(x)]) {
                    const uint32_t p = in[size_t(dy.Source) * size_t(w) + size_t(dx.Source)];
                    const long weight = long(dy.Amount) * dx.Amount;
                    sum[0] += weight * long((p >> 16) & 0xFF);
                    sum[1] += weight * long((p >> 8) & 0xFF);
                    sum[2] += weight * long(p & 0xFF);
                }
            uint32_t rgb = 0;
            for (long c : sum) rgb = (rgb << 8) | uint32_t((c + total / 2) / total);
            out[size_t(y) * size_t(outWidth) + size_t(x)] = rgb;
        }
}

bool SaveWindowScreenshot(const std::string& path)
{
    int w, h;
    BuildScreenPicture(Picture, w, h);
    std::vector<uint32_t> shown;
    int sw, sh;
    ScaleToWindowAspect(Picture, w, h, shown, sw, sh);
    return WritePngFile(path, shown.data(), sw, sh);
}
