// A new, empty folder of the test's own in the system's temporary folder, removed with all it
// holds when the object ends: mkdtemp's job, on every platform.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class ScratchFolder {
public:
    // An empty `Path()` when no folder could be made.
    explicit ScratchFolder(const std::string& prefix) {
        std::error_code error;
        const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
        if (error) return;
        std::random_device seed;
        std::mt19937_64 random(seed());
        // create_directory answers false for a name that exists: try another.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = parent / (prefix + "-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate, error)) {
                path = candidate;
                return;
            }
            if (error) return;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};
