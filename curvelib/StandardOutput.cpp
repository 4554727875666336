#include "curvelib/StandardOutput.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "curvelib/ToolError.h"
#include "curvelib/WriteBuffer.h"
#include "os/Files.h"

namespace envhost {
namespace {

// A buffered writer to standard output's descriptor, in binary mode, that keeps the errno of its
// first failed write; after that it takes no more bytes, so the stream using it turns bad.
class DescriptorBuffer : public WriteBuffer {
public:
    DescriptorBuffer() { os::UseBinaryMode(os::StandardOutputDescriptor()); }

    int Error() const { return error; }

protected:
    bool Put(const char* data, size_t size) override {
        if (os::WriteAll(os::StandardOutputDescriptor(), data, size)) return true;
        error = errno != 0 ? errno : EIO;
        return false;
    }

private:
    int error = 0;
};

DescriptorBuffer& Buffer() {
    // Never destroyed, so that std::cout stays usable to the very end of the program.
    static DescriptorBuffer* const buffer = [] {
        auto* made = new DescriptorBuffer;
        std::cout.rdbuf(made);
        return made;
    }();
    return *buffer;
}

}  // namespace

std::ostream& StandardOutput() {
    Buffer();
    return std::cout;
}

void FinishStandardOutput() {
    DescriptorBuffer& buffer = Buffer();
    std::cout.flush();
    if (buffer.Error() != 0 || !std::cout) {
        throw Failure("cannot write to standard output: " +
                      std::string(std::strerror(buffer.Error() != 0 ? buffer.Error() : EIO)));
    }
}

bool StandardOutputIsTerminal() { return os::IsTerminal(os::StandardOutputDescriptor()); }

}  // namespace envhost
