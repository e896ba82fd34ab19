/*
 * Passes the command line to the standalone server and returns its status.
 */
#include "server/ServerMain.h"

int main(int argc, char** argv)
{
    return runStandaloneServer(argc, argv);
}
