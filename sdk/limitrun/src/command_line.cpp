/*
 * Turns a PreparedCommand into the null-terminated argument and environment arrays that starting a
 * process takes, refusing strings that such arrays cannot carry. The argument pointers refer to
 * the command's own strings, so the command must outlive the CommandLine and stay unchanged. The
 * environment mixes pointers to this process's variables with pointers into the CommandLine's own
 * storage.
 */
#include "command_line.hpp"

#include <algorithm>
#include <string_view>

extern char** environ;

namespace limitrun::detail {
namespace {

bool valid_variable(const EnvironmentVariable& v) {
    // The length 2 puts the NUL into the searched set; a view made from the bare literal would
    // hold only '='.
    return !v.name.empty() && v.name.find_first_of(std::string_view("=\0", 2)) == std::string::npos &&
           v.value.find('\0') == std::string::npos;
}

// Without a '=' find gives npos, and substr then returns the whole entry.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with the command's variables laid over it. The strings live in
// `storage`; the returned pointers stay valid as long as it does.
std::vector<char*> environment_for(const std::vector<EnvironmentVariable>& extra, std::vector<std::string>& storage) {
    std::vector<char*> envp;
    auto overridden = [&extra](std::string_view name) {
        for (const auto& v : extra) {
            if (v.name == name) return true;
        }
        return false;
    };
    // environ itself can be null, for example after clearenv. Inherited entries are borrowed, not
    // copied.
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        if (!overridden(name_of(*e))) envp.push_back(*e);
    }
    storage.reserve(extra.size());
    for (std::size_t i = 0; i < extra.size(); ++i) {
        auto same_name = [&](const EnvironmentVariable& later) { return later.name == extra[i].name; };
        // Skips an entry that a later one replaces: A=1, B=2, A=3 stores B=2 and A=3.
        if (std::any_of(extra.begin() + static_cast<std::ptrdiff_t>(i) + 1, extra.end(), same_name)) continue;
        storage.push_back(extra[i].name + "=" + extra[i].value);
    }
    // Pointers are taken only once the storage is full, since growth could move short strings held
    // inside their objects.
    for (std::string& s : storage) envp.push_back(s.data());
    envp.push_back(nullptr);
    return envp;
}

}  // namespace

// A built array holds at least its closing null, so an empty one means that the command set no
// variables.
char* const* CommandLine::environment() const { return envp.empty() ? environ : envp.data(); }

std::expected<CommandLine, OtherFailure> command_line(const PreparedCommand& command) {
    if (command.program.empty()) return std::unexpected(OtherFailure{"no program was given"});
    CommandLine line;
    // Two more than the arguments: the program name and the closing null.
    line.argv.reserve(command.args.size() + 2);
    line.argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& a : command.args) line.argv.push_back(const_cast<char*>(a.c_str()));
    line.argv.push_back(nullptr);
    // The process would see the name only up to the NUL and so might start another program.
    if (command.program.find('\0') != std::string::npos) {
        return std::unexpected(OtherFailure{"the program name holds a NUL byte"});
    }
    for (const std::string& a : command.args) {
        if (a.find('\0') != std::string::npos) {
            return std::unexpected(OtherFailure{"an argument holds a NUL byte"});
        }
    }
    for (const EnvironmentVariable& v : command.environment) {
        if (!valid_variable(v)) return std::unexpected(OtherFailure{"an environment variable is not valid"});
    }
    if (!command.environment.empty()) line.envp = environment_for(command.environment, line.environment_storage);
    // Moved into the result: the strings keep their addresses, so the pointers in envp stay valid.
    return line;
}

}  // namespace limitrun::detail
