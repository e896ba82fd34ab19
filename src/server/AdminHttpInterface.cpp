#include "server/AdminHttpInterface.h"

#include "server/AdminDoor.h"
#include "server/Lobby.h"
#include "util/ServerLog.h"
#include "util/Version.h"

#include <civetweb.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr int kQueryVariableSize = 10000;
// A request not whole within this long is dropped, so an idle or dribbling connection frees its
// worker soon.
constexpr const char* kRequestTimeoutMs = "2000";
// A few workers, so one idle connection does not even delay the next request.
constexpr const char* kWorkers = "4";
// Answers the workers write are plain characters, not strings: inside the app the workers may
// still answer while the process ends and its static objects go.
// The monitoring text format's own type, so a scraper knows which version it reads.
constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";
constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: "
                                        "46\r\n\r\nroom and limit must be whole numbers in range\n";
// No answer needs more lines than the rooms keep, and a room id is a positive 32-bit number.
constexpr long kMaxChatLines = 100000;
constexpr long kMaxRoomId = 2147483647;
constexpr std::string_view kForbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nForbidden\n";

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

// Whether the request carries the configured token; true when none is configured.
bool isAuthorised(mg_connection* conn, const std::string& token)
{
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

// The URL-decoded value of the query variable `name`, or nothing when the request has none.
std::optional<std::string> queryVariable(const mg_request_info& info, const char* name)
{
    if (info.query_string == nullptr) {
        return std::nullopt;
    }
    std::vector<char> value(kQueryVariableSize, '\0');
    const int length = mg_get_var(info.query_string, std::strlen(info.query_string), name, value.data(), value.size());
    if (length < 0) {
        return std::nullopt;
    }
    return std::string(value.data(), static_cast<std::size_t>(length));
}

// The whole number in the query variable `name`, `absent` when there is none, nothing when it is
// not a whole number from 0 to `highest`.
std::optional<long> numberVariable(const mg_request_info& info, const char* name, long absent, long highest)
{
    const std::optional<std::string> text = queryVariable(info, name);
    if (!text) {
        return absent;
    }
    long value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, fault] = std::from_chars(text->data(), end, value);
    if (text->empty() || fault != std::errc{} || stop != end || value < 0 || value > highest) {
        return std::nullopt;
    }
    return value;
}

void writeText(mg_connection* conn, std::string_view text)
{
    mg_write(conn, text.data(), text.size());
}

std::vector<HttpHeader> headersOf(const mg_request_info& info)
{
    std::vector<HttpHeader> headers;
    for (int i = 0; i < info.num_headers; ++i) {
        const mg_header& header = info.http_headers[i];
        headers.push_back({header.name != nullptr ? header.name : "", header.value != nullptr ? header.value : ""});
    }
    return headers;
}

} // namespace

AdminHttpInterface::AdminHttpInterface(AdminOperations operations, const std::string& listenAddress)
    : m_operations(std::move(operations)), m_door(std::make_unique<AdminDoor>(listenAddress))
{
}

AdminHttpInterface::~AdminHttpInterface()
{
    if (m_context != nullptr) {
        mg_stop(m_context);
    }
}

std::string AdminHttpInterface::okAnswer(const std::string& text, const std::string& contentType)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(text.size()) +
           "\r\n\r\n" + text;
}

int AdminHttpInterface::handleRequest(mg_connection* conn)
{
    const mg_request_info* info = mg_get_request_info(conn);
    if (info == nullptr || info->local_uri == nullptr || info->user_data == nullptr) {
        return 1;
    }
    const auto* admin = static_cast<const AdminHttpInterface*>(info->user_data);
    const AdminOperations& operations = admin->m_operations;
    const std::string path = info->local_uri;
    // A balancer checks readiness often and tells nothing secret by it, so the check carries no
    // token (a balancer's configuration would otherwise hold it); the door still holds.
    if (path == "/health" && operations.health && admin->m_door->admits(headersOf(*info))) {
        std::string report;
        const bool ready = operations.health(report);
        writeText(conn, ready ? okAnswer(report)
                              : "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: " +
                                    std::to_string(report.size()) + "\r\n\r\n" + report);
        return ready ? 200 : 503;
    }
    if (!admin->m_door->admits(headersOf(*info)) || !isAuthorised(conn, operations.adminToken())) {
        ServerLog::log(LOGLEVEL_INFO, "admin request refused");
        writeText(conn, kForbidden);
        return 403;
    }
    if (path == "/die") {
        ServerLog::log(LOGLEVEL_DEBUG, "******************Got a die command. Doing suicide***********");
        operations.shutDown();
        return 1;
    }
    if (path == "/status") {
        // The version comes last, so the report's other lines stay where its readers expect them.
        writeText(conn, okAnswer(operations.status() + "version=" + kCribVersion + "\n"));
    } else if (path == "/metrics") {
        writeText(conn, okAnswer(operations.metrics(), kMetricsType));
    } else if (path == "/chat") {
        ServerLog::log(LOGLEVEL_DEBUG, "chat request");
        const std::optional<long> roomId = numberVariable(*info, "room", 0, kMaxRoomId);
        const std::optional<long> limit = numberVariable(*info, "limit", Lobby::kChatLinesShown, kMaxChatLines);
        if (!roomId || !limit) {
            writeText(conn, kBadRequest);
            return 400;
        }
        writeText(conn, okAnswer(operations.chatHistory(static_cast<int>(*roomId), static_cast<std::size_t>(*limit))));
    } else if (path == "/broadcastchat") {
        const std::string chat = queryVariable(*info, "chatstr").value_or("");
        if (chat.empty()) {
            writeText(conn, okAnswer("Nothing sent: no chatstr given\n"));
        } else {
            // A member that cannot take the line is closed; every other room still gets it.
            const int rooms = operations.broadcastChat(chat);
            writeText(conn, okAnswer("Sent to " + std::to_string(rooms) + (rooms == 1 ? " room\n" : " rooms\n")));
        }
    }
    return 1;
}

std::unique_ptr<AdminHttpInterface> AdminHttpInterface::start(const std::string& address, int port,
                                                              AdminOperations operations)
{
    if (port < 0) {
        return nullptr;
    }
    // An IPv6 address goes in brackets before the port.
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    const std::string ports = host.empty() ? std::to_string(port) : host + ":" + std::to_string(port);
    const char* options[] = {
        "listening_ports", ports.c_str(), "num_threads", kWorkers, "error_log_file", "mongooselogs.log",
        "request_timeout_ms", kRequestTimeoutMs, nullptr,
    };
    mg_callbacks callbacks{};
    callbacks.begin_request = handleRequest;
    std::unique_ptr<AdminHttpInterface> admin(new AdminHttpInterface(std::move(operations), address));
    admin->m_context = mg_start(&callbacks, admin.get(), options);
    if (admin->m_context == nullptr) {
        return nullptr;
    }
    return admin;
}

int AdminHttpInterface::boundPort() const
{
    mg_server_port ports[4];
    const int n = mg_get_server_ports(m_context, 4, ports);
    return n > 0 ? ports[0].port : -1;
}
