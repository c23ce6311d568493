#include "PanelLayerScaler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
 #include <emmintrin.h>
 #define ZEL3X_PANEL_SSE2 1
#else
 #define ZEL3X_PANEL_SSE2 0
#endif

namespace
{
constexpr int kMaxTaps = 4;      // two bilinear samples of two pixels each
constexpr int kWeightBits = 8;   // the weights along each axis sum to 256
constexpr int kWeightSum = 1 << kWeightBits;

// The source pixels that make one target pixel along one axis, with their weights.
struct Taps
{
    int index[kMaxTaps];
    int weight[kMaxTaps];
    int count;
};

// For each of `length` target pixels: the mean of `oversample` bilinear samples, placed as the
// framework's bilinear resampling to oversample x length pixels places them (the centre of each
// fine pixel mapped onto the source and moved back half a source pixel, in 1/256 of a pixel),
// clamped at the ends. copied: the framework does not resample a picture whose scale is within
// 0.2 % of 1 on both axes but copies it as it is, pixel for pixel from the top left corner;
// the fine pixels beyond the source then stay empty.
std::vector<Taps> axisTaps(int sourceLength, int length, int oversample, bool copied)
{
    std::vector<Taps> all(static_cast<size_t>(length));
    const double step = copied ? 1.0 : static_cast<double>(sourceLength) / static_cast<double>(oversample * length);
    for (int x = 0; x < length; ++x)
    {
        Taps& taps = all[static_cast<size_t>(x)];
        int raw[kMaxTaps] = {};   // in 1/256 of one sample
        taps.count = 0;
        auto add = [&](int index, int weight)
        {
            if (weight == 0)
                return;
            index = std::clamp(index, 0, sourceLength - 1);
            for (int t = 0; t < taps.count; ++t)
                if (taps.index[t] == index)
                {
                    raw[t] += weight;
                    return;
                }
            taps.index[taps.count] = index;
            raw[taps.count++] = weight;
        };
        for (int j = oversample * x; j < oversample * (x + 1); ++j)
        {
            if (copied)
            {
                if (j < sourceLength)
                    add(j, kWeightSum);
                continue;
            }
            const int fine = static_cast<int>(std::floor((j + 0.5) * step * kWeightSum)) - kWeightSum / 2;
            const int whole = fine >> kWeightBits;   // rounds down for negative values too
            const int fraction = fine & (kWeightSum - 1);
            add(whole, kWeightSum - fraction);
            add(whole + 1, fraction);
        }

        // the mean of the samples: each weight divided by the sample count, the remainders
        // handed out so that the weights still sum to 256
        int total = 0;
        for (int t = 0; t < taps.count; ++t)
            total += taps.weight[t] = raw[t] / oversample;
        for (int t = 0; t < taps.count && total < kWeightSum; ++t)
            if (raw[t] % oversample != 0)
            {
                ++taps.weight[t];
                ++total;
            }
        // unused taps read the first pixel with no weight
        for (int t = taps.count; t < kMaxTaps; ++t)
        {
            taps.index[t] = taps.count > 0 ? taps.index[0] : 0;
            taps.weight[t] = 0;
        }
    }
    return all;
}

// Where one target pixel takes its pixels from a combined row: four offsets (source pixel index
// times the pixel stride) and the four weights in pairs, each pair packed as two 16-bit halves.
struct ColumnTaps
{
    std::uint32_t offset[kMaxTaps];
    std::uint32_t weights01, weights23;
};

// The combined rows hold each value 128 times (the weighted sum of 256 halved), so that a
// pixel's value and a weight multiply within a signed 16-bit multiply-add.
constexpr int kRowShift = 1;
constexpr int kColumnShift = 2 * kWeightBits - kRowShift;
// Rounding to the nearest byte; with oversampling one eighth of a level more: resampling to the
// fine size and then averaging rounds twice, the second time a mean of four whole levels whose
// halves always round up, which puts that result 1/8 of a level higher on average.
constexpr std::uint32_t kColumnRounding = 1u << (kColumnShift - 1);
constexpr std::uint32_t kColumnRoundingOversampled = kColumnRounding + (1u << (kColumnShift - 3));

// A layer ready to be read: its pixels, and where each target pixel takes them from.
struct Layer
{
    juce::Image image;
    std::unique_ptr<juce::Image::BitmapData> pixels;
    int stride = 0;   // bytes per pixel: 3 (RGB) or 4 (ARGB, premultiplied, alpha at byte 3)
    std::vector<Taps> rows;
    std::vector<ColumnTaps> columns;
    std::vector<std::uint16_t> line;   // the current target row, still at the source's width
    std::vector<std::uint32_t> out;    // the current target row: four bytes per pixel
    std::uint32_t rounding = kColumnRounding;

    bool prepare(const juce::Image& source, int width, int height, int oversample)
    {
        if (!source.isValid() || source.getWidth() <= 0 || source.getHeight() <= 0)
            return false;
        const auto format = source.getFormat();
        image = format == juce::Image::RGB || format == juce::Image::ARGB ? source
                                                                          : source.convertedToFormat(juce::Image::ARGB);
        pixels = std::make_unique<juce::Image::BitmapData>(image, juce::Image::BitmapData::readOnly);
        stride = pixels->pixelStride;
        if (stride != 3 && stride != 4)
            return false;
        // the scales the framework takes for a plain copy (computed as it computes them)
        const float scaleX = static_cast<float>(oversample * width) / static_cast<float>(image.getWidth());
        const float scaleY = static_cast<float>(oversample * height) / static_cast<float>(image.getHeight());
        const bool copied = std::abs(scaleX - 1.0f) < 0.002f && std::abs(scaleY - 1.0f) < 0.002f;
        rows = axisTaps(image.getHeight(), height, oversample, copied);
        const std::vector<Taps> taps = axisTaps(image.getWidth(), width, oversample, copied);
        columns.resize(taps.size());
        for (size_t x = 0; x < taps.size(); ++x)
        {
            for (int t = 0; t < kMaxTaps; ++t)
                columns[x].offset[t] = static_cast<std::uint32_t>(taps[x].index[t] * stride);
            columns[x].weights01 = static_cast<std::uint32_t>(taps[x].weight[0]) | static_cast<std::uint32_t>(taps[x].weight[1]) << 16;
            columns[x].weights23 = static_cast<std::uint32_t>(taps[x].weight[2]) | static_cast<std::uint32_t>(taps[x].weight[3]) << 16;
        }
        // four values are read per pixel, also for three-byte pixels: room for the last one's fourth
        line.assign(static_cast<size_t>(image.getWidth() * stride + 4), 0);
        out.assign(static_cast<size_t>(width), 0);
        rounding = oversample > 1 ? kColumnRoundingOversampled : kColumnRounding;
        return true;
    }

    bool hasAlpha() const { return stride == 4; }

    // The source rows of target row y, weighted and summed.
    void combineRows(int y)
    {
        const Taps& taps = rows[static_cast<size_t>(y)];
        const int n = image.getWidth() * stride;
        std::uint16_t* l = line.data();
        const std::uint8_t* r0 = pixels->getLinePointer(taps.index[0]);
        const std::uint8_t* r1 = pixels->getLinePointer(taps.index[1]);
        const std::uint8_t* r2 = pixels->getLinePointer(taps.index[2]);
        const std::uint8_t* r3 = pixels->getLinePointer(taps.index[3]);
        const auto w0 = static_cast<std::uint16_t>(taps.weight[0]);
        const auto w1 = static_cast<std::uint16_t>(taps.weight[1]);
        const auto w2 = static_cast<std::uint16_t>(taps.weight[2]);
        const auto w3 = static_cast<std::uint16_t>(taps.weight[3]);
        // the sums stay below 65536: the weights sum to 256
        switch (taps.count)
        {
            case 0:
                std::fill(l, l + n, std::uint16_t(0));
                break;
            case 1:
                for (int i = 0; i < n; ++i)
                    l[i] = static_cast<std::uint16_t>(static_cast<std::uint16_t>(w0 * r0[i]) >> kRowShift);
                break;
            case 2:
                for (int i = 0; i < n; ++i)
                    l[i] = static_cast<std::uint16_t>(static_cast<std::uint16_t>(w0 * r0[i] + w1 * r1[i] + 1) >> kRowShift);
                break;
            case 3:
                for (int i = 0; i < n; ++i)
                    l[i] = static_cast<std::uint16_t>(static_cast<std::uint16_t>(w0 * r0[i] + w1 * r1[i] + w2 * r2[i] + 1)
                                                      >> kRowShift);
                break;
            default:
                for (int i = 0; i < n; ++i)
                    l[i] = static_cast<std::uint16_t>(
                        static_cast<std::uint16_t>(w0 * r0[i] + w1 * r1[i] + w2 * r2[i] + w3 * r3[i] + 1) >> kRowShift);
                break;
        }
    }

    // The combined row resampled to the target's width: four bytes per pixel, in the source's
    // byte order (the fourth is meaningless for three-byte pixels).
    void resampleRowPortable()
    {
        const std::uint16_t* l = line.data();
        for (size_t x = 0; x < columns.size(); ++x)
        {
            const ColumnTaps& c = columns[x];
            const std::uint32_t w[kMaxTaps] = { c.weights01 & 0xFFFFu, c.weights01 >> 16, c.weights23 & 0xFFFFu,
                                                c.weights23 >> 16 };
            std::uint32_t pixel = 0;
            for (int k = 0; k < 4; ++k)
            {
                std::uint32_t sum = rounding;
                for (int t = 0; t < kMaxTaps; ++t)
                    sum += w[t] * l[c.offset[t] + static_cast<std::uint32_t>(k)];
                pixel |= (sum >> kColumnShift) << (8 * k);
            }
            out[x] = pixel;
        }
    }

#if ZEL3X_PANEL_SSE2
    void resampleRowVector()
    {
        const std::uint16_t* l = line.data();
        const __m128i offset = _mm_set1_epi32(static_cast<int>(rounding));
        for (size_t x = 0; x < columns.size(); ++x)
        {
            const ColumnTaps& c = columns[x];
            const __m128i p0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + c.offset[0]));
            const __m128i p1 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + c.offset[1]));
            const __m128i p2 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + c.offset[2]));
            const __m128i p3 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(l + c.offset[3]));
            // per byte k: p0[k] w0 + p1[k] w1 and p2[k] w2 + p3[k] w3
            const __m128i a = _mm_madd_epi16(_mm_unpacklo_epi16(p0, p1), _mm_set1_epi32(static_cast<int>(c.weights01)));
            const __m128i b = _mm_madd_epi16(_mm_unpacklo_epi16(p2, p3), _mm_set1_epi32(static_cast<int>(c.weights23)));
            __m128i sum = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(a, b), offset), kColumnShift);
            sum = _mm_packs_epi32(sum, sum);
            sum = _mm_packus_epi16(sum, sum);
            out[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
        }
    }
#endif

    void resampleRow(PanelLayerScaler::Path path)
    {
#if ZEL3X_PANEL_SSE2
        if (path == PanelLayerScaler::Path::fastest)
        {
            resampleRowVector();
            return;
        }
#endif
        resampleRowPortable();
    }
};
} // namespace

bool PanelLayerScaler::hasVectorPath()
{
    return ZEL3X_PANEL_SSE2 != 0;
}

juce::Image PanelLayerScaler::compose(const juce::Image& background, const juce::Image& overlay, int width, int height,
                                      int oversample, Path path)
{
    if (width <= 0 || height <= 0)
        return {};
    oversample = std::clamp(oversample, 1, 2);
    Layer back, front;
    const bool hasBack = back.prepare(background, width, height, oversample);
    const bool hasFront = front.prepare(overlay, width, height, oversample);
    if (!hasBack && !hasFront)
        return {};

    juce::Image picture(juce::Image::RGB, width, height, false);
    juce::Image::BitmapData target(picture, juce::Image::BitmapData::writeOnly);
    const int ds = target.pixelStride;
    for (int y = 0; y < height; ++y)
    {
        if (hasBack)
        {
            back.combineRows(y);
            back.resampleRow(path);
        }
        if (hasFront)
        {
            front.combineRows(y);
            front.resampleRow(path);
        }
        // the background over black is its colour (premultiplied when it has alpha); the
        // overlay over that keeps 256 - alpha of what lies below, in 1/256
        std::uint8_t* d = target.getLinePointer(y);
        const bool frontAlpha = front.hasAlpha();
        for (int x = 0; x < width; ++x, d += ds)
        {
            const std::uint32_t below = hasBack ? back.out[static_cast<size_t>(x)] : 0u;
            std::uint32_t keep = 256u;
            std::uint32_t above = 0u;
            if (hasFront)
            {
                above = front.out[static_cast<size_t>(x)];
                keep = frontAlpha ? 256u - (above >> 24) : 0u;
            }
            for (int k = 0; k < 3; ++k)
            {
                const std::uint32_t value = ((above >> (8 * k)) & 0xFFu) + ((((below >> (8 * k)) & 0xFFu) * keep) >> 8);
                d[k] = static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255u));
            }
        }
    }
    return picture;
}
