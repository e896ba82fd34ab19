/*
 * Hands out plug-ins by name, building one on its first successful load and returning the same
 * object until it is unloaded. A load looks first among the loaded plug-ins and then for a
 * registered factory. One mutex guards the factories, the loaded plug-ins and the request list.
 */
#include "engine/PluginManager.h"

namespace engine {

PluginManager* PluginManager::getInstance() {
    static PluginManager instance;
    return &instance;
}

PluginProtocol* PluginManager::loadPlugin(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the lookups, so repeated and failed loads are listed too.
    m_loadRequests.push_back(name);
    auto loaded = m_loaded.find(name);
    if (loaded != m_loaded.end()) {
        return loaded->second.get();
    }
    auto factory = m_factories.find(name);
    if (factory == m_factories.end()) {
        return nullptr;
    }
    // The factory runs with the lock held and the mutex is not recursive, so a factory must not
    // call back into the manager.
    std::unique_ptr<PluginProtocol> plugin = factory->second();
    if (!plugin) {
        return nullptr;
    }
    // The map keeps ownership; the caller's pointer dangles once unloadPlugin or reset removes the
    // entry.
    PluginProtocol* result = plugin.get();
    m_loaded[name] = std::move(plugin);
    return result;
}

// Plug-ins are destroyed after the lock is let go, so a destructor may call back in.
void PluginManager::unloadPlugin(const std::string& name) {
    std::unique_ptr<PluginProtocol> plugin;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_loaded.find(name);
        if (it == m_loaded.end()) {
            return;
        }
        plugin = std::move(it->second);
        m_loaded.erase(it);
    }
}

void PluginManager::registerFactory(const std::string& name, Factory factory) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A plug-in already loaded under this name stays; the new factory serves the next load after
    // an unload.
    m_factories[name] = std::move(factory);
}

void PluginManager::unregisterFactory(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_factories.erase(name);
}

std::vector<std::string> PluginManager::getLoadRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loadRequests;
}

void PluginManager::reset() {
    std::map<std::string, std::unique_ptr<PluginProtocol>> loaded;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        loaded.swap(m_loaded);
        m_factories.clear();
        m_loadRequests.clear();
    }
}

}  // namespace engine
