#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Settings handed to a plug-in: developer ids, keys and display options, by name.
using PluginParams = std::map<std::string, std::string>;

// The base of every plug-in; callers ask for a kind with dynamic_cast.
class PluginProtocol {
public:
    virtual ~PluginProtocol() = default;
    virtual std::string getPluginName() const = 0;
};

// A push-notification service.
class PushPlugin : public PluginProtocol {
public:
    // The app's ids at the push service.
    virtual void configure(const PluginParams& developerInfo) = 0;
};

class AdsPlugin;

// Hears what an ads plug-in reports.
class AdsListener {
public:
    virtual ~AdsListener() = default;
    virtual void onAdsResult(int code, const std::string& message) = 0;
    virtual void onPlayerGetPoints(AdsPlugin* plugin, int points) = 0;
};

// An advertising service.
class AdsPlugin : public PluginProtocol {
public:
    virtual void configure(const PluginParams& developerInfo) = 0;
    virtual void setAdsListener(AdsListener* listener) = 0;
    virtual void spendPoints(int points) = 0;
};

// Loads plug-ins by name. The desktop has none, so every load answers none unless a factory has
// been registered under that name (tests register fakes). A loaded plug-in is kept, and the same one
// returned, until it is unloaded. Every load is recorded.
class PluginManager {
public:
    using Factory = std::function<std::unique_ptr<PluginProtocol>()>;

    static PluginManager* getInstance();

    // The plug-in of that name, or none.
    PluginProtocol* loadPlugin(const std::string& name);
    void unloadPlugin(const std::string& name);

    void registerFactory(const std::string& name, Factory factory);
    void unregisterFactory(const std::string& name);
    // Names asked for by loadPlugin, in order.
    std::vector<std::string> getLoadRequests() const;
    // Unloads everything and forgets every factory and request.
    void reset();

    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

private:
    PluginManager() = default;

    mutable std::mutex m_mutex;
    std::map<std::string, Factory> m_factories;
    std::map<std::string, std::unique_ptr<PluginProtocol>> m_loaded;
    std::vector<std::string> m_loadRequests;
};

}  // namespace engine
