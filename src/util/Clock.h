#pragma once

#include <ctime>

// The one clock every game timer reads, in whole seconds. Real runs read time(NULL); tests freeze
// it with setManual() and move it with advance(), so no test ever sleeps for a game timer.
// Safe to read from any thread while a test moves it.
class Clock {
public:
    static time_t now();
    static void setManual(time_t start);
    static void advance(time_t seconds);
    static void useSystem();
    static bool isManual();
};
