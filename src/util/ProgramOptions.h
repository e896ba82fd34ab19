#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The command line of one of our programs: the options it declares, a --help text made from them,
// --version, and one style of error for every program (the program's name, what was wrong, a hint
// to --help, exit status 2). Options are written "--name VALUE" or "--name=VALUE".
class ProgramOptions {
public:
    // `synopsis` follows the program's name on the usage line; `description` follows that line.
    ProgramOptions(std::string program, std::string synopsis, std::string description);

    // An option with a value. `take` returns false when the value is not acceptable. A help text may
    // run over several lines; the first names the option in error messages.
    void value(const std::string& name, const std::string& placeholder, const std::string& help,
               std::function<bool(const std::string&)> take);
    // A text that is not empty.
    void text(const std::string& name, const std::string& placeholder, const std::string& help, std::string& out);
    // A whole number from `minimum` to `maximum`.
    void number(const std::string& name, const std::string& placeholder, const std::string& help,
                long long minimum, long long maximum, long long& out);
    void flag(const std::string& name, const std::string& help, bool& out);
    // Text printed at the end of --help.
    void epilogue(const std::string& text) { m_epilogue = text; }

    // Reads the arguments. Nothing when the program is to go on; otherwise the status to exit with:
    // 0 after --help or --version (printed on `out`), 2 after an error (reported on `err`).
    std::optional<int> parse(int argc, char** argv, std::FILE* out = stdout, std::FILE* err = stderr);
    // Reports a fault found after parse (a missing or clashing option) in the same style; returns 2.
    int fail(const std::string& message, std::FILE* err = stderr) const;
    void printHelp(std::FILE* out) const;

private:
    struct Option {
        std::string name;
        std::string placeholder; // empty for a flag
        std::string help;
        std::function<bool(const std::string&)> take;
    };
    const Option* find(const std::string& name) const;

    std::string m_program;
    std::string m_synopsis;
    std::string m_description;
    std::string m_epilogue;
    std::vector<Option> m_options;
};
