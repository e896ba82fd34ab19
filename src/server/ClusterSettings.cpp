/*
 * Turns the cluster part of the server's configuration into checked host and port values, and
 * gives no settings at all when the Redis address does not parse.
 */
#include "server/ClusterSettings.h"

#include "server/ServerConfig.h"
#include "util/UtilityFuncsCPP.h"

std::string HostAndPort::text() const
{
    // The brackets that parse() took off an IPv6 host go back on, so the text parses to the same
    // host again.
    return (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<HostAndPort> HostAndPort::parse(const std::string& text)
{
    // The last colon marks the port, so an IPv6 host keeps its own: "[::1]:7000" gives "::1" and
    // 7000.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return std::nullopt;
    }
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    for (const char c : host) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '[' || c == ']' || c == '/') {
            return std::nullopt;
        }
    }
    long long port = 0;
    if (host.empty() || host.size() > 253 || !UtilityFuncsCPP::readWholeNumber(text.substr(colon + 1), 1, 65535, port)) {
        return std::nullopt;
    }
    return HostAndPort{host, static_cast<int>(port)};
}

std::optional<ClusterSettings> clusterSettingsOf(const ServerConfig& config, int gamePort)
{
    const std::optional<HostAndPort> redis = HostAndPort::parse(config.m_clusterRedis);
    if (!redis) {
        return std::nullopt;
    }
    ClusterSettings settings;
    settings.redis = *redis;
    const std::optional<HostAndPort> address = HostAndPort::parse(config.m_clusterAddress);
    // A malformed address falls back to loopback just as an absent one does.
    settings.address = address ? *address : HostAndPort{"127.0.0.1", gamePort};
    settings.leaseSeconds = config.m_clusterLeaseSeconds;
    return settings;
}
