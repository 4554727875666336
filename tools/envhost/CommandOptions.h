// The options that several commands share, each added and checked in one way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace envhost {

// --record N: a whole number from 0 (RecordNumber), a record of a project file.
void AddRecordOption(CLI::App& command, std::optional<size_t>& record, const std::string& description);

// -o, --output: the file to write, "-" for standard output. Answers the option, to be made
// required or given a type name.
CLI::Option* AddOutputOption(CLI::App& command, std::string& output, const std::string& description);

// --fps F, --animation N, --channel N: which track of a glTF asset to read, and at what rate;
// with `csvSeconds`, --fps is also the rate of a CSV's seconds column.
void AddGltfTrackOptions(CLI::App& command, std::optional<double>& fps, std::optional<size_t>& animation,
                         std::optional<size_t>& channel, bool csvSeconds = false);

// PROJECT: the project file a command reads, "-" for standard input.
void AddProjectArgument(CLI::App& command, std::string& project);
// CURVE: the curve file a command reads, "-" for standard input, or with --record a project file.
void AddCurveArgument(CLI::App& command, std::string& curve);

// Throws InputError when the inputs name standard input ("-") more than once: it is read once,
// and a second reading would find it empty.
void RequireStandardInputOnce(const std::vector<std::string>& inputs);

}  // namespace envhost
