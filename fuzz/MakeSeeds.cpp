// Writes the seed corpora of the fuzz targets: project files and block sets saved from
// envelopes of every key type, size class and timer binding, and operation scripts.
// Usage: fuzz_make_seeds <folder>; writes <folder>/project, <folder>/blocks, <folder>/operations.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "checks/KeyBuilders.h"
#include "envelope/Envelope.h"
#include "host/ProjectFile.h"
#include "host/StandaloneUniqueTimers.h"
#include "host/TovFileSaver.h"
#include "host/Tov_Engine.h"

namespace {

namespace fs = std::filesystem;

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Envelopes as a host's user makes them: keys of each type, shared and own triples, the
// 25/26-key boundary, and a named timer.
std::vector<std::vector<KeySpec>> Curves() {
    // The order matters: main names each seed by its index here and binds the timer to the odd
    // ones, so an entry put in the middle renames the later seeds and swaps which of them have a
    // timer.
    std::vector<std::vector<KeySpec>> curves = {
        {},
        {{1.0f, 2.0f, kTypeHermite, 0.5f}},
        {{0.0f, 1.0f, kTypeLinear, 0.0f}, {10.0f, -1.0f, kTypeHermite, 0.0f}},
        {{0.0f, 0.0f, kTypeHermite, 0.2f}, {5.0f, 3.0f, kTypeLinear, 0.0f}, {9.0f, 1.0f, kTypeHermite, -0.4f}},
        {{0.0f, 0.0f, kTypeHermite, 0.0f}, {10.0f, 10.0f, kTypeHermite, 1.0f}, {30.0f, 30.0f, kTypeHermite, 0.0f}},
        {{-4.0f, 7.0f, kTypeConstant, 0.0f}, {2.0f, 1.0f, kTypeLinear, 0.0f}},
    };
    for (const int n : {25, 26}) {
        std::vector<KeySpec> many;
        many.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Type and last parameter repeat with periods 3 and 4, so the keys run through all
            // twelve pairs before one returns. Key 5 gets frame 10, value 5, type 2 and 0.1.
            many.push_back({static_cast<float>(i * 2), static_cast<float>(i % 7), static_cast<uint8_t>(i % 3),
                            0.1f * static_cast<float>(i % 4)});
        }
        curves.push_back(many);
    }
    return curves;
}

// The blocks target's encoding: a flag byte, then per present block a 16-bit size and the data.
std::vector<uint8_t> BlockInput(const std::vector<TovFileBlock>& saved, uint8_t extraFlags) {
    // A tag's index is its bit in the flag byte, ENV1 bit 0 to CHNM bit 4, and also its place in
    // the input, whatever order the blocks were saved in.
    const char* tags[] = {"ENV1", "TCBS", "TCCF", "NAME", "CHNM"};
    std::vector<uint8_t> input(1, extraFlags);
    for (int b = 0; b < 5; ++b) {
        for (const TovFileBlock& block : saved) {
            if (block.tag != tags[b]) continue;
            input[0] = static_cast<uint8_t>(input[0] | 1u << b);
            // The size must fit two bytes, low byte first: 300 is written as 0x2C, 0x01. A longer
            // block is cut to 0xFFFF bytes, and the copy uses the same number, so size and data
            // agree.
            const size_t size = block.data.size() < 0xFFFF ? block.data.size() : 0xFFFF;
            input.push_back(static_cast<uint8_t>(size));
            input.push_back(static_cast<uint8_t>(size >> 8));
            input.insert(input.end(), block.data.begin(), block.data.begin() + static_cast<std::ptrdiff_t>(size));
            break;
        }
    }
    return input;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    for (const char* sub : {"project", "blocks", "operations"}) fs::create_directories(root / sub);

    StandaloneUniqueTimers timers;
    Tov_Engine engine;
    // The engine gets the timers and becomes current before any envelope exists, so that envelope
    // code that looks for the timers can find them.
    engine.RegisterSharedObject(kUniqueTimersGuid, kUniqueTimersName, static_cast<Tov_UniqueTimers*>(&timers));
    Tov_Engine::SetCurrent(&engine);
    const int named = timers.CreateTimer("Scene time");
    timers.SetTimerValue(named, 3.0f);

    int written = 0;
    bool ok = true;
    ProjectFile all;
    const std::vector<std::vector<KeySpec>> curves = Curves();
    for (size_t c = 0; c < curves.size(); ++c) {
        Kel_EnvelopeChannel envelope;
        BuildKeys(envelope, curves[c]);
        UpdateAllTangents(envelope);
        if (c % 2 == 1) envelope.SetTimerID(named);
        TovFileSaver saver;
        envelope.SaveChannel(saver);
        ProjectFile one;
        one.AddChannel(kEnvelopeTypeGuid, saver);
        all.AddChannel(kEnvelopeTypeGuid, saver);
        const std::string name = "curve" + std::to_string(c);
        // Write stands before ok in each of these lines, since && would otherwise skip the writes
        // after a first failure.
        ok = Write(root / "project" / name, one.Serialize()) && ok;
        ok = Write(root / "blocks" / name, BlockInput(saver.GetBlocks(), 0)) && ok;
        // 0xE0 sets bits 5 to 7, which no tag uses, so this seed differs from the one above in its
        // flag byte alone.
        ok = Write(root / "blocks" / (name + "-reload"), BlockInput(saver.GetBlocks(), 0xE0)) && ok;
        written += 3;
    }
    TovFileSaver other;
    other.SaveTag("DATA");
    other.SaveBlockSize(3);
    other.SaveDataToFile("abc", 3);
    all.AddChannel(kFloatChannelTypeGuid, other);
    ok = Write(root / "project" / "all", all.Serialize()) && ok;
    ++written;

    // Scripts: the operations in turn with small arguments, then pseudo-random ones.
    std::vector<uint8_t> inTurn;
    // Each step takes as many bytes as its call needs, so operations and arguments shift against
    // each other: the first step reads 0 and 3 and tries to add at NaN, and the next operation is
    // the 1 after them.
    for (uint8_t op = 0; op < 30; ++op) {
        for (const uint8_t argument : {op, uint8_t{3}, uint8_t{1}, uint8_t{2}, uint8_t{0}, uint8_t{5}})
            inTurn.push_back(argument);
    }
    ok = Write(root / "operations" / "in-turn", inTurn) && ok;
    // A fixed start gives the same scripts on every run. It must not be zero, which these shifts
    // would never leave, and it is not reset between scripts, so each continues the sequence.
    uint32_t state = 0x9E3779B9u;
    for (int s = 0; s < 12; ++s) {
        std::vector<uint8_t> script;
        script.push_back(10);  // start from 24 to 28 keys
        // Operation 10 takes this modulo 5: script 7 asks for 24 + 2 = 26 keys.
        script.push_back(static_cast<uint8_t>(s));
        for (int i = 0; i < 64 + 32 * s; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            script.push_back(static_cast<uint8_t>(state));
        }
        ok = Write(root / "operations" / ("random" + std::to_string(s)), script) && ok;
    }
    written += 13;
    // Cleared while the engine still lives, so that no pointer to this local is left behind.
    Tov_Engine::SetCurrent(nullptr);
    if (!ok) {
        std::fprintf(stderr, "could not write the seeds into %s\n", root.string().c_str());
        return 1;
    }
    std::printf("wrote %d seeds into %s\n", written, root.string().c_str());
    return 0;
}
