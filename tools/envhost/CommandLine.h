// What the tool's command line adds to the argument parser (CLI11): negative numbers as values,
// messages that name the command and say what an option wants, the near command or option for
// a misspelt one, and the check of record numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace envhost {

// The arguments after the program's name, in the reversed order that CLI::App::parse takes.
// The parser reads a word that begins with '-' as an option unless a digit follows, so each
// word that spells a negative number ("-inf", "-.5", "-nan") is marked as a value; so is a word
// that begins with the mark itself, which keeps the marking reversible. UnmarkValues takes the
// mark off again.
std::vector<std::string> ArgumentsForParser(int argc, const char* const* argv);

// Makes every option and positional argument of the app and its commands take the mark of
// ArgumentsForParser off its values. Call it once all options are added.
void UnmarkValues(CLI::App& app);

// The message for a failed parse, without the "envhost: error: " prefix: the command it
// concerns, then an unknown command with the near one or the list of commands, an unknown
// option with the near one, a missing argument with what it is for, or an option's value that
// is missing or of the wrong kind with what the option wants. Control characters from the
// command line are escaped.
std::string ParseErrorMessage(const CLI::App& app, const CLI::ParseError& error);

// The command's names closest to `word` by edit distance, if any is close enough to be the
// one meant (a few edits, or a prefix of it): at most one, the nearest.
std::string NearestName(const std::string& word, const std::vector<std::string>& names);

// The check of a record number (`--record N`): a whole number from 0. Anything else ("-1",
// "x", a number beyond the range) is refused before it is converted, with what the option
// wants.
CLI::Validator RecordNumber();

// The check of a whole number from 0 that picks an item (`--animation N`): as RecordNumber,
// wanting "a whole number from 0".
CLI::Validator IndexNumber();

// The check of a number option (`--step S`): the one rule of ParseFloat (FloatText.h), a
// finite number, so that "0x10", "1e-46" and "1e39" are refused as in a curve file. A number
// that passes is replaced by its float's shortest text, which the option then converts.
CLI::Validator FloatNumber();

}  // namespace envhost
