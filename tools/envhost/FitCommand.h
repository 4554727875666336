// The command `fit`: the fewest constant, linear and Hermite keys that reproduce sampled input
// within a tolerance, written as a curve file once the module has evaluated every sample.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace envhost {

class FitCommand {
public:
    // Adds the command and its options to the tool's command line.
    explicit FitCommand(CLI::App& app);
    FitCommand(const FitCommand&) = delete;
    FitCommand& operator=(const FitCommand&) = delete;

    // Whether the parsed command line chose it.
    bool Chosen() const { return command->parsed(); }
    // Runs it; answers the exit code or throws InputError or Failure.
    int Run(const ModuleRegistry& modules, ToolHost& host) const;

private:
    CLI::App* command = nullptr;
    std::string input;
    std::string output;
    double tolerance = 0.0;
    std::optional<size_t> maxKeys;
    std::string columns;
    std::optional<double> step;
    std::optional<size_t> record;
    std::optional<size_t> animation;
    std::optional<size_t> channel;
    std::optional<double> fps;
    bool report = false;
};

}  // namespace envhost
