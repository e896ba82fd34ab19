#pragma once

// The stand-alone game server: reads "serverconfig.conf" from the working directory, else the one
// installed with the program, or the file given with --config PATH; starts the server core and runs
// until SIGINT, SIGTERM or the admin interface's "/die", which stop it the same way: every table is
// told, what is queued goes out, stores write out what they hold. SIGHUP reads the file again.
// Under a Type=notify service manager it reports READY=1 once both ports listen, and RELOADING=1
// and STOPPING=1.
// Returns the exit status: 0 after a signal, "/die" or --help, 1 when a port cannot be bound or the
// listening socket is lost, 2 for a bad configuration or bad arguments (before any port opens).
int runStandaloneServer(int argc, char** argv);
