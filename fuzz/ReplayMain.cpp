// Runs files, or every file in folders, through a fuzz target's entry point, each once and in
// name order: a crash file found by libFuzzer replays the same way in any build. Arguments
// starting with '-' (libFuzzer's options) are ignored.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool Replay(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        return false;
    }
    const std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A buffer of exactly the input's size, so that an over-read leaves it.
    std::vector<uint8_t> bytes(content.begin(), content.end());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    bool failed = false;
    for (int a = 1; a < argc; ++a) {
        const std::string argument = argv[a];
        if (!argument.empty() && argument[0] == '-') continue;
        const std::filesystem::path path(argument);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
                if (entry.is_regular_file()) files.push_back(entry.path());
            }
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                failed = !Replay(file) || failed;
                ++replayed;
            }
        } else {
            failed = !Replay(path) || failed;
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return failed ? 1 : 0;
}
