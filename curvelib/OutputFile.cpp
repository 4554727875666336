/*
 * Sends what a callback writes to standard output or, through a stream over AtomicFileBuffer, into
 * an AtomicFile. The file is committed only after the flush, with no write error kept and the
 * stream still good. An exception on the way skips the commit.
 */
#include "curvelib/OutputFile.h"

#include <string>

#include "curvelib/MessageText.h"
#include "curvelib/Platform.h"
#include "curvelib/StandardOutput.h"
#include "curvelib/ToolError.h"
#include "curvelib/WriteBuffer.h"
#include "host/AtomicFile.h"

namespace envhost {
namespace {

// A stream buffer that writes into an AtomicFile and keeps the reason of its first failure.
class AtomicFileBuffer : public WriteBuffer {
public:
    explicit AtomicFileBuffer(AtomicFile& target) : file(target) {}

    const std::string& Reason() const { return reason; }

protected:
    bool Put(const char* data, size_t size) override { return file.Write(data, size, reason); }

private:
    AtomicFile& file;
    std::string reason;
};

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw Failure("cannot write '" + Printable(path) + "': " + reason);
}

}  // namespace

void WriteOutput(const std::string& path, const std::function<void(std::ostream&)>& produce) {
    if (path == kStandardStream) {
        produce(StandardOutput());
        return;
    }
    AtomicFile file(platform::kTemporaryFileTag);
    std::string reason;
    if (!file.Open(path, reason)) Fail(path, reason);
    AtomicFileBuffer buffer(file);
    std::ostream out(&buffer);
    produce(out);
    // Bytes still held in the buffer go to the file here, so that their failure is seen before the
    // commit.
    out.flush();
    // The specific reason comes first; the general message below is left for a stream that went
    // bad without a write error.
    if (!buffer.Reason().empty()) Fail(path, buffer.Reason());
    if (!out) Fail(path, "the output could not be made");
    if (!file.Commit(reason)) {
        if (file.Replaced()) throw Failure("wrote '" + Printable(path) + "', but " + reason);
        Fail(path, reason);
    }
}

void WriteOutput(const std::string& path, const std::string& text) {
    WriteOutput(path, [&](std::ostream& out) { out << text; });
}

}  // namespace envhost
