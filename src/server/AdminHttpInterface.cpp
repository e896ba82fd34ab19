#include "server/AdminHttpInterface.h"

#include "net/SendException.h"
#include "server/GameServer.h"
#include "server/ServerConfig.h"
#include "util/ServerLog.h"

#include <civetweb.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kQueryVariableSize = 10000;

// Compares in time that depends only on the lengths, so the answer time tells nothing of the token.
bool sameSecret(const std::string& given, const std::string& expected)
{
    if (given.size() != expected.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (std::size_t i = 0; i < given.size(); ++i) {
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    }
    return diff == 0;
}

void writeText(mg_connection* conn, const std::string& text)
{
    mg_write(conn, text.data(), text.size());
}

} // namespace

std::string AdminHttpInterface::okAnswer(const std::string& text)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\n\r\n" + text;
}

bool AdminHttpInterface::isAuthorised(mg_connection* conn)
{
    const std::string& token = ServerConfig::getInst().m_adminToken;
    if (token.empty()) {
        return true;
    }
    const char* header = mg_get_header(conn, "X-Admin-Token");
    if (header != nullptr && sameSecret(header, token)) {
        return true;
    }
    const mg_request_info* info = mg_get_request_info(conn);
    if (info == nullptr || info->query_string == nullptr) {
        return false;
    }
    std::vector<char> value(kQueryVariableSize, '\0');
    const int length = mg_get_var(info->query_string, std::strlen(info->query_string), "token", value.data(),
                                  value.size());
    return length >= 0 && sameSecret(std::string(value.data(), static_cast<std::size_t>(length)), token);
}

int start_server_callback(mg_connection* conn)
{
    const mg_request_info* info = mg_get_request_info(conn);
    if (info == nullptr || info->local_uri == nullptr) {
        return 1;
    }
    if (!AdminHttpInterface::isAuthorised(conn)) {
        writeText(conn, "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nForbidden\n");
        return 403;
    }
    const std::string path = info->local_uri;
    if (path == "/die") {
        ServerLog::log(LOGLEVEL_DEBUG, "******************Got a die command. Doing suicide***********");
        std::fflush(stdout);
        // Ends at once: the server's threads are still running, so no static destructor may run.
        _exit(1);
    }
    if (path == "/status") {
        writeText(conn, AdminHttpInterface::okAnswer(GameServer::inst()->getServerStatus()));
    } else if (path == "/chat") {
        ServerLog::log(LOGLEVEL_DEBUG, "chat request");
        writeText(conn, AdminHttpInterface::okAnswer(GameServer::inst()->getAllChatHistory()));
    } else if (path == "/broadcastchat") {
        if (info->query_string != nullptr) {
            std::vector<char> chat(kQueryVariableSize, '\0');
            const int length = mg_get_var(info->query_string, std::strlen(info->query_string), "chatstr",
                                          chat.data(), chat.size());
            if (length > 0) {
                try {
                    GameServer::inst()->broadcastChatInAllRooms(std::string(chat.data(), static_cast<std::size_t>(length)));
                } catch (const SendException&) {
                    ServerLog::log(LOGLEVEL_ERROR, "*******************Caught an Exception while sending chat*****");
                }
            }
        }
        writeText(conn, AdminHttpInterface::okAnswer(GameServer::inst()->getAllChatHistory()));
    }
    return 1;
}

mg_context* AdminHttpInterface::start(const std::string& address, int port)
{
    // An IPv6 address goes in brackets before the port.
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    const std::string ports = host.empty() ? std::to_string(port) : host + ":" + std::to_string(port);
    const char* options[] = {
        "listening_ports", ports.c_str(), "num_threads", "1", "error_log_file", "mongooselogs.log", nullptr,
    };
    mg_callbacks callbacks{};
    callbacks.begin_request = start_server_callback;
    return mg_start(&callbacks, nullptr, options);
}

void AdminHttpInterface::stop(mg_context* context)
{
    if (context != nullptr) {
        mg_stop(context);
    }
}

int AdminHttpInterface::boundPort(mg_context* context)
{
    mg_server_port ports[4];
    const int n = mg_get_server_ports(context, 4, ports);
    return n > 0 ? ports[0].port : -1;
}
