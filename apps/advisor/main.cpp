/*
 * Passes the arguments, without the program name, to Advisor::run and exits with its status.
 */
#include "Advisor.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    return Advisor::run(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
