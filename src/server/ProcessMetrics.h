#pragma once

#include <string>

// The standard process series every Prometheus client exports (CPU seconds, resident and virtual
// memory, open descriptors and their limit, start time), read from /proc when the metrics are
// read, and the build's version as cribbage_build_info. Where the system has no /proc, only the
// descriptor limit and the build are shown.
namespace ProcessMetrics {

// Appends the families in the monitoring text format.
void render(std::string& out);

} // namespace ProcessMetrics
