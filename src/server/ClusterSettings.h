#pragma once

#include <optional>
#include <string>

// A HOST:PORT setting: a host name or address (an IPv6 one in brackets) and a port 1-65535.
struct HostAndPort {
    std::string host;
    int port = 0;

    std::string text() const;
    // Nothing when `text` is not HOST:PORT with a printable host and such a port.
    static std::optional<HostAndPort> parse(const std::string& text);
};

class ServerConfig;

// How a server takes part in a cluster of servers that share one Redis.
struct ClusterSettings {
    // The Redis every server of the cluster uses ("cluster_redis").
    HostAndPort redis;
    // Where clients reach this server itself, sent to those it takes over from another server
    // ("cluster_address").
    HostAndPort address;
    // Seconds a server's registration lasts unless renewed; a server silent that long counts as
    // gone and its rooms may be taken over ("cluster_lease_seconds").
    int leaseSeconds = 5;
};

// The settings of "cluster_redis", "cluster_address" and "cluster_lease_seconds"; the address
// without "cluster_address" is 127.0.0.1 and `gamePort`. Nothing without "cluster_redis".
std::optional<ClusterSettings> clusterSettingsOf(const ServerConfig& config, int gamePort);
