#include "tools/envhost/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "curvelib/FloatText.h"
#include "curvelib/MessageText.h"

namespace envhost {
namespace {

// The mark that makes the parser read a word as a value: a control character that no option
// starts with.
constexpr char kValueMark = '\x1F';

// Whether the word, which begins with '-', spells a negative number: a digit or a point after
// the sign, or "inf" or "nan" in any case. Whether it is a number the command takes is for the
// command's own parse to say.
bool SpellsNegativeNumber(const std::string& word) {
    if (word.size() < 2 || word[0] != '-') return false;
    const unsigned char first = static_cast<unsigned char>(word[1]);
    if (std::isdigit(first) != 0 || first == '.') return true;
    std::string rest = word.substr(1, 3);
    std::transform(rest.begin(), rest.end(), rest.begin(), [](unsigned char c) { return std::tolower(c); });
    return rest == "inf" || rest == "nan";
}

std::string Unmarked(std::string text) {
    if (!text.empty() && text.front() == kValueMark) text.erase(0, 1);
    return text;
}

// The text with the marks taken out and control characters escaped, for messages.
std::string Shown(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), kValueMark), text.end());
    return Printable(text);
}

// The edits (insert, delete, replace, swap two neighbours) that turn one word into the other.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::vector<std::string> CommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    return names;
}

// The long and short names of the options a command takes, its parent's included (they may
// follow the command's name), but for help and version, which no one misspells into.
std::vector<std::string> OptionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::App* app = &command; app != nullptr; app = app->get_parent()) {
        for (const CLI::Option* option : app->get_options()) {
            if (option == app->get_help_ptr() || option == app->get_version_ptr()) continue;
            for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
            for (const std::string& name : option->get_snames()) names.push_back("-" + name);
        }
    }
    return names;
}

// What an option of the type wants, in words: the type names that the commands give their
// options, and CLI11's own.
std::string Wants(const std::string& type) {
    if (type == "NUMBER" || type == "FLOAT" || type == "F" || type == "S" || type == "STEP") return "a number";
    if (type == "TIME") return "a time (a number)";
    if (type == "N") return "a record number (0 for the first record)";
    if (type == "COUNT" || type == "INT" || type == "UINT") return "a whole number";
    if (type == "FILE") return "a file name";
    if (type == "DIR") return "a folder";
    return "a value";
}

// The option or positional argument that a CLI11 message starts with ("--step: ...", "CURVE is
// required", "Could not convert: --step = x"), looked up in the command and its parent.
const CLI::Option* OptionOf(const CLI::App& command, const std::string& name) {
    for (const CLI::App* app = &command; app != nullptr; app = app->get_parent()) {
        if (const CLI::Option* option = app->get_option_no_throw(name)) return option;
    }
    return nullptr;
}

// The option's description as the end of a sentence: lower case first, unless it starts with
// an abbreviation ("SVG file").
std::string DescriptionOf(const CLI::Option& option) {
    std::string text = option.get_description();
    if (text.size() > 1 && std::islower(static_cast<unsigned char>(text[1])) != 0)
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// Unknown words: an unknown command where a command was expected, else unknown options and
// unexpected arguments of the command.
std::string UnknownWords(const CLI::App& app, const CLI::App* command, const std::vector<std::string>& words) {
    const std::string& word = words.front();
    if (command == nullptr && word.rfind('-', 0) != 0) {
        const std::vector<std::string> commands = CommandNames(app);
        std::string message = "unknown command '" + Shown(word) + "'";
        const std::string near = NearestName(word, commands);
        if (!near.empty()) return message + "; did you mean '" + near + "'? ('envhost --help' lists the commands)";
        message += "; the commands are";
        for (size_t i = 0; i < commands.size(); ++i) message += (i == 0 ? " " : ", ") + commands[i];
        return message + " ('envhost COMMAND --help' tells more)";
    }
    const CLI::App& where = command != nullptr ? *command : app;
    const std::string prefix = command != nullptr ? command->get_name() + ": " : std::string();
    const std::string help = command != nullptr ? "envhost " + command->get_name() + " --help" : "envhost --help";
    if (word.rfind('-', 0) == 0 && word.size() > 1 && word[1] != kValueMark) {
        std::string name = word.substr(0, word.find('='));
        std::string message = prefix + "unknown option '" + Shown(name) + "'";
        const std::string near = NearestName(name, OptionNames(where));
        if (!near.empty()) message += "; did you mean '" + near + "'?";
        return message + " ('" + help + "' lists the options)";
    }
    std::string list;
    for (const std::string& extra : words) list += (list.empty() ? "'" : ", '") + Shown(extra) + "'";
    return prefix + (words.size() == 1 ? "unexpected argument " : "unexpected arguments ") + list + " ('" + help +
           "' tells what it takes)";
}

// Whether the text is a whole number from 0 that fits a size_t, with nothing around it.
bool IsWholeNumber(const std::string& text) {
    size_t number = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

}  // namespace

std::vector<std::string> ArgumentsForParser(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = argc - 1; i >= 1; --i) {
        std::string word = argv[i];
        if ((!word.empty() && word.front() == kValueMark) || SpellsNegativeNumber(word)) word.insert(0, 1, kValueMark);
        arguments.push_back(std::move(word));
    }
    return arguments;
}

void UnmarkValues(CLI::App& app) {
    for (CLI::Option* option : app.get_options()) {
        option->transform(CLI::Validator(
            [](std::string& value) {
                value = Unmarked(value);
                return std::string();
            },
            std::string(), "unmark"));
    }
    for (CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) UnmarkValues(*command);
}

std::string NearestName(const std::string& word, const std::vector<std::string>& names) {
    std::string best;
    size_t bestDistance = std::numeric_limits<size_t>::max();
    // A word of a few letters is too short to say which name it was meant to be.
    constexpr size_t kShortest = 4;
    if (word.size() < kShortest) return best;
    for (const std::string& name : names) {
        const bool prefix = name.size() >= kShortest && (name.rfind(word, 0) == 0 || word.rfind(name, 0) == 0);
        const size_t distance = prefix ? 0 : EditDistance(word, name);
        const size_t allowed = std::max<size_t>(1, std::min(word.size(), name.size()) / 3);
        if ((prefix || distance <= allowed) && distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

std::string ParseErrorMessage(const CLI::App& app, const CLI::ParseError& error) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    const CLI::App* command = parsed.empty() ? nullptr : parsed.back();
    // Unknown words come first: a misspelt option also makes a required argument look missing.
    // Those after a command's name are the command's, also where the parser passed them on to
    // the main level.
    std::vector<std::string> words = command != nullptr ? command->remaining() : std::vector<std::string>();
    for (const std::string& word : app.remaining()) words.push_back(word);
    if (!words.empty()) return UnknownWords(app, command, words);

    const CLI::App& where = command != nullptr ? *command : app;
    const std::string prefix = command != nullptr ? command->get_name() + ": " : std::string();
    const std::string help =
        "('envhost" + (command != nullptr ? " " + command->get_name() : std::string()) + " --help' tells more)";
    const std::string what = error.what();
    const std::string converting = "Could not convert: ";
    if (what.rfind(converting, 0) == 0) {
        const size_t equals = what.find(" = ");
        const std::string name = what.substr(converting.size(), equals - converting.size());
        const std::string value = equals == std::string::npos ? std::string() : what.substr(equals + 3);
        if (const CLI::Option* option = OptionOf(where, name)) {
            return prefix + name + " wants " + Wants(option->get_type_name()) + ", not '" + Shown(value) + "' " + help;
        }
    }
    const size_t end = std::min(what.find(':'), what.find(" is required"));
    if (end != std::string::npos) {
        const std::string name = what.substr(0, end);
        if (const CLI::Option* option = OptionOf(where, name)) {
            if (error.get_name() == "RequiredError") {
                return prefix + name + " is required: " + DescriptionOf(*option) + " " + help;
            }
            if (error.get_name() == "ValidationError") return prefix + name + " " + what.substr(end + 2) + " " + help;
            if (error.get_name() == "ArgumentMismatch") {
                return prefix + name + " wants " + Wants(option->get_type_name()) + ": " + DescriptionOf(*option) +
                       " " + help;
            }
        }
    }
    if (what == "A subcommand is required") return "a command is required " + help;
    return prefix + Shown(what) + " " + help;
}

CLI::Validator IndexNumber() {
    return CLI::Validator(
        [](std::string& value) {
            const std::string text = Unmarked(value);
            if (IsWholeNumber(text)) return std::string();
            return "wants a whole number from 0, not '" + Shown(text) + "'";
        },
        std::string(), "index");
}

CLI::Validator FloatNumber() {
    return CLI::Validator(
        [](std::string& value) {
            const std::string text = Unmarked(value);
            if (const std::optional<float> number = ParseFiniteFloat(text)) {
                value = FormatFloat(*number);
                return std::string();
            }
            // A word that is no number at all needs no reason; a number that does not fit does.
            const std::string problem = FiniteFloatProblem(text);
            const std::string reason = problem == "is not a number" ? std::string() : ": it " + problem;
            return "wants a number, not '" + Shown(text) + "'" + reason;
        },
        std::string(), "number");
}

CLI::Validator RecordNumber() {
    return CLI::Validator(
        [](std::string& value) {
            const std::string text = Unmarked(value);
            if (IsWholeNumber(text)) return std::string();
            return "wants a record number (0 for the first record), not '" + Shown(text) + "'" +
                   (!text.empty() && text.front() == '-' ? ": records are counted from 0" : "");
        },
        std::string(), "record number");
}

}  // namespace envhost
