#include "tools/envhost/CommandOptions.h"

#include "tools/envhost/CommandLine.h"

namespace envhost {

void AddRecordOption(CLI::App& command, std::optional<size_t>& record, const std::string& description) {
    command.add_option("--record", record, description)->type_name("N")->check(RecordNumber());
}

CLI::Option* AddOutputOption(CLI::App& command, std::string& output, const std::string& description) {
    return command.add_option("-o,--output", output, description);
}

void AddProjectArgument(CLI::App& command, std::string& project) {
    command.add_option("PROJECT", project, "Project file (- for standard input)")->required()->type_name("FILE");
}

}  // namespace envhost
