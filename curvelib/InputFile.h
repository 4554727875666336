// An input the tool reads: a file named on the command line, or standard input ("-"). A file
// is opened without blocking, so that opening a FIFO never waits for a writer; a regular file,
// a FIFO or a pipe is read (a FIFO without a writer reads as empty), anything else is refused.
// Reads stop at a size limit, so that an endless input (a device, a runaway pipe) ends in a
// clear error instead of exhausting memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace envhost {

class InputFile {
public:
    // Opens the path, or standard input for "-"; `kind` names the kind of file in messages
    // ("curve file"). Throws InputError with the system's reason, or naming the kind of a
    // file that cannot be read as one (a folder, a device).
    InputFile(const std::string& path, const char* kind, uint64_t sizeLimit);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Reads up to `size` bytes into `buffer`; 0 only at the end. Throws InputError when the
    // read fails or the input goes on beyond the size limit.
    size_t Read(char* buffer, size_t size);
    // Whether ReadAt works: the input is a regular file.
    bool CanReadAgain() const { return regular; }
    // Up to `size` bytes from the offset of a regular file, independently of Read; 0 only at
    // the end. Throws InputError as Read does.
    size_t ReadAt(uint64_t offset, char* buffer, size_t size);

    // The name for messages: the path in quotes, or "standard input".
    const std::string& Name() const { return name; }
    // The name as a position prefix: the path, or "<stdin>".
    const std::string& Source() const { return source; }
    // The file's size when it is a regular file, else 0.
    uint64_t KnownSize() const { return knownSize; }

private:
    [[noreturn]] void Fail(const std::string& reason) const;

    int fd = -1;
    bool owned = false;  // standard input is not closed
    std::string what;
    std::string name;
    std::string source;
    uint64_t limit = 0;
    uint64_t knownSize = 0;
    bool regular = false;
    uint64_t total = 0;
};

// "1 GiB", "64 MiB", or bytes: a size limit as the messages and the documentation give it.
std::string SizeText(uint64_t bytes);

}  // namespace envhost
