// Writes the voice's build-time tables (EngineTables.h) as a C++ source file:
//   zel3x_table_generator <output.cpp>
// The wavetable sets come from WavetableSet::create, the loop-limit table from
// LadderLoopLimit::computeTable and the noise recording from VcaNoiseRecording::compute,
// compiled with the same flags as the engine; every float
// and double is written as an exact hexadecimal literal, so the program carries the very
// values that the code computes.
#include "LadderLoopLimit.h"
#include "VcaNoiseRecording.h"
#include "WavetableSet.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
class Writer
{
public:
    explicit Writer(std::FILE* file) : out(file) {}

    template <typename Value, typename Format>
    void array(const char* declaration, const Value* values, int count, Format format)
    {
        std::fprintf(out, "%s[%d] = {", declaration, count);
        for (int i = 0; i < count; ++i)
        {
            std::fputs(i % 8 == 0 ? "\n    " : " ", out);
            format(values[i]);
            std::fputc(',', out);
        }
        std::fputs("\n};\n\n", out);
    }

    void integer(long long value) { std::fprintf(out, "%lld", value); }

    // false for a value that is not finite (no table holds one)
    void real(double value, const char* suffix)
    {
        if (!std::isfinite(value))
            failed = true;
        std::fprintf(out, "%a%s", value, suffix);
    }

    std::FILE* out;
    bool failed = false;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    const std::string temporary = target + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (file == nullptr)
    {
        std::perror(temporary.c_str());
        return 1;
    }

    Writer w(file);
    std::fputs("// Generated when the program is built (engine/tablegen); do not edit.\n"
               "#include \"EngineTables.h\"\n\n"
               "#include <cstdint>\n\n"
               "namespace\n{\n",
               file);

    const auto integer = [&w](long long v) { w.integer(v); };
    const auto single = [&w](float v) { w.real(v, "f"); };
    const auto twice = [&w](double v) { w.real(v, ""); };

    std::vector<std::string> entries;
    for (int s = 0; s < WavetableSet::kVoiceSets; ++s)
    {
        WavetableSet* set = WavetableSet::create(WavetableSet::kVoiceRecipes[s]);
        const int tables = set->getTableCount();
        std::vector<int> harmonics(static_cast<size_t>(tables));
        for (int t = 0; t < tables; ++t)
            harmonics[static_cast<size_t>(t)] = set->getHarmonicCount(t);
        const std::string n = std::to_string(s);
        w.array(("const uint8_t kMap" + n).c_str(), set->map, set->mapSize, integer);
        w.array(("const int kLengths" + n).c_str(), set->lengths, tables, integer);
        w.array(("const int kOffsets" + n).c_str(), set->offsets, tables, integer);
        w.array(("const int kHarmonics" + n).c_str(), harmonics.data(), tables, integer);
        w.array(("const float kSamples" + n).c_str(), set->samples, set->getSampleCount(), single);
        entries.push_back("    {" + std::to_string(tables) + ", " + std::to_string(set->getSampleCount()) + ", kMap" + n
                          + ", kLengths" + n + ", kOffsets" + n + ", kHarmonics" + n + ", kSamples" + n + "},\n");
        set->release();
    }
    std::fputs("} // namespace\n\nnamespace EngineTables\n{\n", file);
    std::fprintf(file, "const WavetableSet::Constants wavetableSets[%d] = {\n", WavetableSet::kVoiceSets);
    for (const auto& entry : entries)
        std::fputs(entry.c_str(), file);
    std::fputs("};\n\n", file);

    std::vector<double> limit(LadderLoopLimit::kEntries);
    LadderLoopLimit::computeTable(limit.data());
    w.array("const double ladderLoopLimit", limit.data(), LadderLoopLimit::kEntries, twice);

    std::vector<int16_t> noise(VcaNoiseRecording::kLength);
    VcaNoiseRecording::compute(noise.data());
    w.array("const int16_t vcaNoiseRecording", noise.data(), VcaNoiseRecording::kLength, integer);
    std::fputs("} // namespace EngineTables\n", file);

    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written || w.failed || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        std::fprintf(stderr, "%s: not written%s\n", target.c_str(), w.failed ? " (a value is not finite)" : "");
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
