// The commands that take curves to other tools and back: `export` (sampled CSV, key CSV,
// glTF, Bezier control points) and `import` (key CSV, glTF scalar animations).
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "curvelib/ModuleRegistry.h"
#include "curvelib/ToolHost.h"

namespace envhost {

class InterchangeCommands {
public:
    // Adds the two commands and their options to the tool's command line.
    explicit InterchangeCommands(CLI::App& app);
    InterchangeCommands(const InterchangeCommands&) = delete;
    InterchangeCommands& operator=(const InterchangeCommands&) = delete;

    // Whether the parsed command line chose one of them.
    bool Chosen() const;
    // Runs the chosen command; answers the exit code or throws InputError or Failure.
    int Run(const ModuleRegistry& modules, ToolHost& host) const;

private:
    int Export(const ModuleRegistry& modules, ToolHost& host) const;
    int Import(const ModuleRegistry& modules, ToolHost& host) const;

    CLI::App* exportCommand = nullptr;
    CLI::App* importCommand = nullptr;
    std::string input;
    std::string output;
    std::optional<size_t> record;
    std::string format;
    bool keys = false;
    std::optional<double> fps;
    std::optional<double> step;
    std::optional<size_t> animation;
    std::optional<size_t> channel;
    std::optional<double> resample;
};

}  // namespace envhost
