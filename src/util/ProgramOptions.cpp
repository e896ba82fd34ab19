/*
 * Parses a command line against a table of registered options and prints help from the same table.
 * Each option holds a callback that checks a value and stores it in the caller's variable, so
 * value, text, number and flag must be called before parse. Parsing goes left to right and stops
 * at the first error or at a request for help or version. Its result is an exit status, or nothing
 * when the program should carry on.
 */
#include "util/ProgramOptions.h"

#include "util/UtilityFuncsCPP.h"
#include "util/Version.h"

#include <algorithm>

ProgramOptions::ProgramOptions(std::string program, std::string synopsis, std::string description)
    : m_program(std::move(program)), m_synopsis(std::move(synopsis)), m_description(std::move(description))
{
}

void ProgramOptions::value(const std::string& name, const std::string& placeholder, const std::string& help,
                           std::function<bool(const std::string&)> take)
{
    m_options.push_back({name, placeholder, help, std::move(take)});
}

void ProgramOptions::text(const std::string& name, const std::string& placeholder, const std::string& help,
                          std::string& out)
{
    // Holds a reference to the caller's variable, which therefore must outlive parsing. An empty
    // value is refused, though it has been stored by then.
    value(name, placeholder, help, [&out](const std::string& v) {
        out = v;
        return !v.empty();
    });
}

void ProgramOptions::number(const std::string& name, const std::string& placeholder, const std::string& help,
                            long long minimum, long long maximum, long long& out)
{
    value(name, placeholder, help, [&out, minimum, maximum](const std::string& v) {
        return UtilityFuncsCPP::readWholeNumber(v, minimum, maximum, out);
    });
}

void ProgramOptions::flag(const std::string& name, const std::string& help, bool& out)
{
    // The empty placeholder is what marks an option as a flag for parse and printHelp, so an
    // option registered through value needs a non-empty one to receive a value.
    m_options.push_back({name, "", help, [&out](const std::string&) {
                             out = true;
                             return true;
                         }});
}

const ProgramOptions::Option* ProgramOptions::find(const std::string& name) const
{
    // The first match wins, so a second option registered under the same name is never reached.
    auto it = std::find_if(m_options.begin(), m_options.end(), [&](const Option& o) { return o.name == name; });
    return it == m_options.end() ? nullptr : &*it;
}

int ProgramOptions::fail(const std::string& message, std::FILE* err) const
{
    std::fprintf(err, "%s: %s\nTry '%s --help' for more information.\n", m_program.c_str(), message.c_str(),
                 m_program.c_str());
    // Handed on by parse as the exit status, distinct from the 0 that help and version give.
    return 2;
}

void ProgramOptions::printHelp(std::FILE* out) const
{
    std::fprintf(out, "Usage: %s %s\n%s\n", m_program.c_str(), m_synopsis.c_str(), m_description.c_str());
    struct Line {
        std::string left;
        std::string help;
    };
    std::vector<Line> lines;
    for (const Option& o : m_options) {
        lines.push_back({o.name + (o.placeholder.empty() ? "" : " " + o.placeholder), o.help});
    }
    lines.push_back({"--help", "show this text and exit"});
    lines.push_back({"--version", "show the version and exit"});
    // The longest left column sets where all help texts start.
    size_t width = 0;
    for (const Line& l : lines) {
        width = std::max(width, l.left.size());
    }
    // A help text of several lines goes on under its first line.
    const std::string indent = "\n" + std::string(width + 4, ' ');
    for (const Line& l : lines) {
        std::string help = l.help;
        // The search resumes behind the inserted indent, which itself begins with a line feed;
        // starting at the same place would find that one forever. With a width of 9 the indent is
        // 13 spaces: two before the name, nine for it and two after.
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + indent.size())) {
            help.replace(at, 1, indent);
        }
        std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), l.left.c_str(), help.c_str());
    }
    if (!m_epilogue.empty()) {
        std::fprintf(out, "%s\n", m_epilogue.c_str());
    }
}

// Values are stored as they are met, so those before a failing argument have already changed the
// caller's variables.
std::optional<int> ProgramOptions::parse(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Tested before the split at the equals sign, so only the bare word counts here. A
        // "--help" that follows an option needing a value is consumed as that value instead.
        if (arg == "--help" || arg == "-h") {
            printHelp(out);
            return 0;
        }
        if (arg == "--version") {
            std::fprintf(out, "%s %s\n", m_program.c_str(), kCribVersion);
            return 0;
        }
        std::optional<std::string> attached;
        // Splits at the first equals sign only: "--name=a=b" gives "--name" and "a=b". "--name="
        // attaches an empty value, which differs from attaching none. Arguments without two
        // leading dashes are left whole.
        if (const size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            attached = arg.substr(equals + 1);
            arg.resize(equals);
        }
        const Option* option = find(arg);
        if (option == nullptr) {
            return fail((arg.rfind("-", 0) == 0 ? "unknown option \"" : "unexpected argument \"") + arg + "\"", err);
        }
        if (option->placeholder.empty()) {
            if (attached) {
                return fail("option " + arg + " takes no value", err);
            }
            option->take("");
            continue;
        }
        // A value may stand in the next argument, which is taken even if it starts with a dash;
        // only the end of the list counts as missing.
        if (!attached && i + 1 >= argc) {
            return fail("option " + arg + " needs a value (" + option->placeholder + ")", err);
        }
        // The increment steps over the value so that the loop does not read it as an option.
        const std::string v = attached ? *attached : std::string(argv[++i]);
        if (!option->take(v)) {
            // Quotes just the first line of the help; when it has no line feed, find gives npos
            // and substr returns all of it.
            return fail("bad value \"" + v + "\" for " + arg + ": " + option->help.substr(0, option->help.find('\n')),
                        err);
        }
    }
    return std::nullopt;
}
