#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The advisor's answer to one command: the text to print (without a final line feed) or, with
// status 2, what was wrong with the question.
struct AdvisorAnswer {
    int status = 0;
    std::string text;
    std::string error;
};

// Answers the questions of cribbage-advisor: which two cards to throw, which card to lay. The
// expert and master levels are those computer players; the normal level the described one.
class Advisor {
public:
    // One command as its words, without the program name: "discard ..." or "play ...". With
    // oneLine, a ranking comes back on a single line, as --serve answers.
    // serveOptions: --serve's own options, which hold unless the command gives its own.
    static AdvisorAnswer answer(const std::vector<std::string>& words, bool oneLine,
                                const std::vector<std::string>& serveOptions = {});
    // What is wrong with --serve's options, if anything: it takes --level L, --dealer and --pone.
    static std::optional<std::string> checkServeOptions(const std::vector<std::string>& options);
    // Reads one command a line until the input ends and writes one answer line each; a bad
    // question is answered "error: ...". Returns 0.
    static int serve(std::istream& in, std::ostream& out, const std::vector<std::string>& options = {});
    // The program: --help, --version, --serve or one command. Returns the exit status.
    static int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
    static const char* usage();
};
