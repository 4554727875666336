/*
 * Sends output made by a callback either to standard output or to a file that is put in place as a
 * whole. For a file, the callback writes to a stream whose buffer drains into an `AtomicFile`, and
 * `Commit` runs only if no write failed and the stream is still good.
 */
#include "tools/envhost/OutputFile.h"

#include <streambuf>

#include "host/AtomicFile.h"
#include "tools/envhost/MessageText.h"
#include "tools/envhost/StandardOutput.h"
#include "tools/envhost/ToolError.h"

namespace envhost {
namespace {

// A stream buffer that writes into an AtomicFile and keeps the reason of its first failure.
class AtomicFileBuffer : public std::streambuf {
public:
    explicit AtomicFileBuffer(AtomicFile& target) : file(target) { setp(buffer, buffer + sizeof buffer); }

    const std::string& Reason() const { return reason; }

protected:
    int_type overflow(int_type c) override {
        // Draining empties the buffer, so the character that did not fit has room afterwards.
        if (!Drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain() {
        // After a failure nothing more is written, so the first reason is the one reported.
        if (!reason.empty()) return false;
        if (!file.Write(pbase(), static_cast<size_t>(pptr() - pbase()), reason)) return false;
        setp(buffer, buffer + sizeof buffer);
        return true;
    }

    AtomicFile& file;
    std::string reason;
    char buffer[1 << 16];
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
    AtomicFile file;
    std::string reason;
    if (!file.Open(path, reason)) Fail(path, reason);
    AtomicFileBuffer buffer(file);
    std::ostream out(&buffer);
    produce(out);
    // The last part of the output is still in the buffer, and neither destructor would write it.
    out.flush();
    // Checked before the stream's state, because a failed write also sets that but gives no
    // reason.
    if (!buffer.Reason().empty()) Fail(path, buffer.Reason());
    if (!out) Fail(path, "the output could not be made");
    if (!file.Commit(reason)) {
        // The new file is already in place here, so the message must not say that it was not
        // written.
        if (file.Replaced()) throw Failure("wrote '" + Printable(path) + "', but " + reason);
        Fail(path, reason);
    }
}

void WriteOutput(const std::string& path, const std::string& text) {
    WriteOutput(path, [&](std::ostream& out) { out << text; });
}

}  // namespace envhost
