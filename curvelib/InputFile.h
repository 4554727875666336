// The one reader of every input the tool reads: a file named on the command line, or standard
// input ("-"). A file is opened without blocking, so that opening a FIFO never waits for a
// writer; a regular file is read, a FIFO or a pipe where the input's rules allow it (a FIFO
// without a writer reads as empty), anything else is refused. Reads stop at a size limit, so
// that an endless input (a device, a runaway pipe) ends in a clear error instead of exhausting
// memory. The first bytes can be looked at before the input is read (Peek), so that what the
// input is can be told from its bytes and a pipe is still read once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "os/Files.h"

namespace envhost {

// The reasons an input's messages give for what is refused, each after "cannot read KIND NAME: ".
struct InputWording {
    // A file of a kind that is not read (a folder, a device, a FIFO where none is read).
    std::string (*notRead)(os::FileKind kind, const std::string& what);
    // A regular file of `size` bytes, above the limit.
    std::string (*holdsTooMuch)(uint64_t size, uint64_t limit, const std::string& what);
    // An input that goes on beyond the limit while it is read.
    std::string (*goesOn)(uint64_t limit, const std::string& what);
};

// The tool's own wording: "a folder, not a curve file", "it holds N bytes, more than the 1 GiB
// that a curve file may hold", "it goes on beyond the 1 GiB that a curve file may hold".
extern const InputWording kToolWording;
// kToolWording's refusal of a file of a kind that is not read: "a folder, not a curve file".
std::string KindNotRead(os::FileKind kind, const std::string& what);

// What a kind of input is read as.
struct InputRules {
    const char* kind;    // the kind of file in messages: "curve file"
    uint64_t sizeLimit;  // the most bytes it may hold
    // Standard input's name in messages, where a file's is its path in quotes.
    const char* standardInputName = "standard input";
    // Whether a FIFO, or a pipe named by a path (/dev/fd/N), is read; if not, it is refused as
    // a device is.
    bool readsFifos = true;
    // The reason standard input is refused when it is a terminal, for binary input that no one
    // types; null when a terminal is read.
    const char* terminalRefusal = nullptr;
    const InputWording* wording = &kToolWording;
};

// Bytes in one block of the C heap, which realloc grows (InputFile::ReadAllGrowing).
struct FreeBytes {
    void operator()(char* bytes) const;
};
struct GrownBytes {
    std::unique_ptr<char, FreeBytes> data;
    size_t size = 0;
};

class InputFile {
public:
    // When a regular file's size is held to the limit: as it is opened, or, for an input to be
    // told by its first bytes, by ReadAs once it is known what it is.
    enum class SizeCheck { kAtOpen, kByReadAs };

    // Opens the path, or standard input for "-". Throws InputError with the system's reason,
    // or with the rules' reason for an input they refuse.
    InputFile(const std::string& path, const InputRules& rules, SizeCheck check = SizeCheck::kAtOpen);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Up to the first `count` bytes of the input (fewer only when it is shorter), without
    // consuming them: called before the first Read, which then still starts at the first
    // byte. Throws InputError as Read does.
    std::string Peek(size_t count);
    // Reads up to `size` bytes into `buffer`; 0 only at the end. Throws InputError when the
    // read fails or the input goes on beyond the size limit.
    size_t Read(char* buffer, size_t size);
    // The rest of the input, from where Read is.
    std::string ReadAll();
    // The same in a block that grows by realloc, doubling but never beyond one byte more than
    // the limit: the system moves a large block's pages rather than copying them, so that an
    // input read to the limit (an endless pipe) takes little more memory than the limit.
    GrownBytes ReadAllGrowing();
    // Whether ReadAt works: the input is a regular file.
    bool CanReadAgain() const { return regular; }
    // Up to `size` bytes from the offset of a regular file, independently of Read; 0 only at
    // the end. Throws InputError as Read does.
    size_t ReadAt(uint64_t offset, char* buffer, size_t size);

    // From here on the input is read as a kind of its own: its kind, limit and wording, and
    // standard input's name, in messages; a regular file above that limit is refused now. The
    // rules it was opened by still tell what it may be (a FIFO, a terminal).
    void ReadAs(const InputRules& rules);

    // The name for messages: the path in quotes, or the rules' name of standard input.
    const std::string& Name() const { return name; }
    // "cannot read curve file 'x.json': REASON", or "... file from standard input: ..." for
    // standard input named in words rather than as a file.
    std::string Refusal(const std::string& kind, const std::string& reason) const;
    // The name as a position prefix: the path, or "<stdin>" (InputName).
    const std::string& Source() const { return source; }
    // The file's size when it is a regular file, else 0.
    uint64_t KnownSize() const { return knownSize; }
    // The final path of the file opened (os::FinalPathOf): false for standard input, and when
    // the path no longer leads to that file.
    bool FinalPath(std::string& final) const;

private:
    [[noreturn]] void Fail(const std::string& reason) const;
    [[noreturn]] void FailBeyondLimit() const;
    size_t ReadFromFile(char* buffer, size_t size);

    int fd = -1;
    bool owned = false;  // standard input is not closed
    std::string what;
    std::string name;
    std::string source;
    uint64_t limit = 0;
    const InputWording* wording = nullptr;
    uint64_t knownSize = 0;
    bool regular = false;
    uint64_t total = 0;
    std::string peeked;  // bytes of a stream read by Peek, not yet given out by Read
    size_t peekedUsed = 0;
};

// The input's name as a position prefix in messages: the path, or "<stdin>" for "-".
std::string InputName(const std::string& path);

// "1 GiB", "64 MiB", or bytes: a size limit as the messages and the documentation give it.
std::string SizeText(uint64_t bytes);

}  // namespace envhost
