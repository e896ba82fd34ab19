#pragma once

class GameServer;
class ServerConfig;

// What the stand-alone server does on SIGHUP: the file is read again, as strictly as at start. A
// faulty file changes nothing (its faults are logged); otherwise the settings a running server can
// take (those ServerConfig::settings() marks applied on reload) go into `config` and on to the
// running core at once, games in progress included, and every other change is logged as waiting
// for the next start. The service manager is told RELOADING=1 and then READY=1.
namespace SettingsReload {

// `keepMadeToken`: the admin token is the one made at start, which a file without one keeps.
void run(ServerConfig& config, GameServer& server, bool keepMadeToken);

} // namespace SettingsReload
