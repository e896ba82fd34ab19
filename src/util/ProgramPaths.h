#pragma once

#include <string>

// Where a program finds the files installed with it. Programs are installed in PREFIX/bin, the game's
// data in PREFIX/share/cribbage, the server's browser site in PREFIX/share/cribbage-server/web and the
// server's configuration in PREFIX/etc/cribbage, except that a
// prefix named "usr" keeps its configuration in the "etc" beside it (/usr gives /etc/cribbage), as
// system packages do. The install rules follow the same layout. Every folder returned ends with '/'.
class ProgramPaths {
public:
    // The folder of the running program; "./" when it cannot be told.
    static std::string programFolder();
    // For a program in `binFolder`.
    static std::string dataFolder(const std::string& binFolder);
    static std::string configFolder(const std::string& binFolder);
    static std::string siteFolder(const std::string& binFolder);
};
