/*
 * Runs a command-line parser on made-up arguments and checks the variables it fills, the status it
 * returns and the exact text it writes. The parse helper builds an argv, hands the parser two
 * temporary files in place of the output and error streams, and drain reads each back into a
 * string. One test covers arguments that are accepted, the other the help, the version and the
 * refusals.
 */
#include "util/ProgramOptions.h"
#include "util/Version.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs a parse with its output and errors caught in memory.
struct Parsed {
    // Empty when the program should carry on, 0 after the help or version was shown, 2 on a bad
    // argument.
    std::optional<int> status;
    std::string out;
    std::string err;
};

// Can be used once per file, since it closes the stream, and a file from tmpfile is deleted when
// closed.
std::string drain(std::FILE* f)
{
    // The position stands at the end after the writes, so without this the read would find
    // nothing.
    std::rewind(f);
    std::string text;
    char chunk[512];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        text.append(chunk, n);
    }
    std::fclose(f);
    return text;
}

Parsed parse(ProgramOptions& options, std::vector<std::string> args)
{
    // The program name has to go in before the pointers are taken, as an insertion moves the
    // strings and would leave argv dangling.
    args.insert(args.begin(), "prog");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Parsed run;
    run.status = options.parse(static_cast<int>(argv.size()), argv.data(), out, err);
    run.out = drain(out);
    run.err = drain(err);
    return run;
}

}

TEST(ProgramOptions, ValuesNumbersFlagsInBothSpellings)
{
    std::string config;
    long long clients = 0;
    bool quiet = false;
    // The options are bound to the variables above, so the results are read from those after the
    // parse.
    ProgramOptions options("prog", "[options]", "Does things.");
    options.text("--config", "PATH", "the file", config);
    options.number("--clients", "N", "how many (1 to 100)", 1, 100, clients);
    options.flag("--quiet", "say less", quiet);

    // A value may follow as its own argument or after an equals sign; in a separate value such as
    // a=b.conf the equals sign is plain text.
    Parsed run = parse(options, {"--config", "a=b.conf", "--clients=7", "--quiet"});
    EXPECT_FALSE(run.status.has_value()) << run.err;
    EXPECT_EQ(config, "a=b.conf");
    EXPECT_EQ(clients, 7);
    EXPECT_TRUE(quiet);
    EXPECT_EQ(run.out + run.err, "");
}

TEST(ProgramOptions, HelpVersionAndEveryErrorInOneStyle)
{
    long long clients = 0;
    bool quiet = false;
    std::string config;
    ProgramOptions options("prog", "[options]", "Does things.");
    options.number("--clients", "N", "how many (1 to 100)", 1, 100, clients);
    options.flag("--quiet", "say less\n(errors still show)", quiet);
    options.text("--config", "PATH", "the file", config);
    options.epilogue("Exits with 2 on a bad argument.");

    Parsed help = parse(options, {"--help"});
    EXPECT_EQ(help.status, 0);
    // The texts line up after the longest option: 2 spaces, 13 characters of "--config PATH" and 2
    // more make column 17, where a continued line starts too. The help and version options are
    // listed without being declared.
    EXPECT_EQ(help.out, "Usage: prog [options]\nDoes things.\n"
                        "  --clients N    how many (1 to 100)\n"
                        "  --quiet        say less\n"
                        "                 (errors still show)\n"
                        "  --config PATH  the file\n"
                        "  --help         show this text and exit\n"
                        "  --version      show the version and exit\n"
                        "Exits with 2 on a bad argument.\n");
    Parsed version = parse(options, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("prog ") + kCribVersion + "\n");

    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // 101 is one past the maximum, 7x has text after the number, and an empty value is refused
    // even for a text option.
    for (const Case& c : {Case{{"--bogus"}, "unknown option \"--bogus\""}, Case{{"stray"}, "unexpected argument \"stray\""},
                          Case{{"--clients"}, "option --clients needs a value (N)"},
                          Case{{"--clients", "101"}, "bad value \"101\" for --clients: how many (1 to 100)"},
                          Case{{"--clients=7x"}, "bad value \"7x\" for --clients"},
                          Case{{"--quiet=1"}, "option --quiet takes no value"},
                          Case{{"--config="}, "bad value \"\" for --config: the file"}}) {
        Parsed run = parse(options, c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "");
        // Only the start of the error is compared, so a case may give a shortened message, as the
        // one for 7x does.
        EXPECT_EQ(run.err.rfind("prog: " + c.message, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("Try 'prog --help' for more information.\n"), std::string::npos) << run.err;
    }
}
