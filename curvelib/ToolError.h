// The tool's two kinds of failure and their exit codes. Commands throw them; main turns them
// into a message on standard error and the exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace envhost {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the work could not be done (no module, a failed write)
inline constexpr int kExitInput = 2;    // bad usage or bad input (a malformed file, a bad number)

// Bad usage or input: exit code 2. The hint, when there is one, says how to put it right.
class InputError : public std::runtime_error {
public:
    explicit InputError(const std::string& message, const std::string& fix = {})
        : std::runtime_error(message), hint(fix) {}
    const char* Hint() const noexcept { return hint.what(); }

private:
    std::runtime_error hint;  // held as the message is, so that copying the error cannot throw
};

// The work failed: exit code 1. The hint, when there is one, says what to do about it.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, const std::string& fix = {})
        : std::runtime_error(message), hint(fix) {}
    const char* Hint() const noexcept { return hint.what(); }

private:
    std::runtime_error hint;
};

// What `action` answers; an InputError it throws is thrown again with "WHERE: " before its
// message, so that an error about an input names it as the errors of reading it do.
template <typename Action>
auto NamingInput(const std::string& where, Action action) {
    try {
        return action();
    } catch (const InputError& error) {
        throw InputError(where + ": " + error.what(), error.Hint());
    }
}

}  // namespace envhost
