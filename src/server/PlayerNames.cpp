#include "server/PlayerNames.h"

#include "net/RfbClientInfo.h"
#include "util/PlayerText.h"

#include <algorithm>

namespace PlayerNames {

std::string clean(std::string_view typed)
{
    std::string name = cleanPlayerText(typed, RfbClientInfo::kWireNameSize);
    // Only spaces reads as no name at all on a table.
    if (name.find_first_not_of(' ') == std::string::npos) {
        return std::string(kNameless);
    }
    return name;
}

std::string unlike(const std::string& name, const std::vector<std::string>& taken)
{
    const auto isTaken = [&](const std::string& candidate) {
        return std::find(taken.begin(), taken.end(), candidate) != taken.end();
    };
    if (!isTaken(name)) {
        return name;
    }
    // A table holds a handful of names, so a free number is found within a few steps.
    for (std::size_t n = 2;; ++n) {
        const std::string suffix = " " + std::to_string(n);
        const std::string candidate = cleanPlayerText(name, RfbClientInfo::kWireNameSize - suffix.size()) + suffix;
        if (!isTaken(candidate)) {
            return candidate;
        }
    }
}

} // namespace PlayerNames
