#include "display/AdsHook.h"

#include <utility>

namespace {

// The check the app installed; empty until then.
AdsHook::Check g_check;

}  // namespace

void AdsHook::install(Check check)
{
    g_check = std::move(check);
}

bool AdsHook::isInstalled()
{
    return static_cast<bool>(g_check);
}

void AdsHook::checkAndShowAds()
{
    if (g_check) {
        g_check();
    }
}
