#include "server/AdminHttpInterface.h"

#include "server/AdminDoor.h"
#include "server/Lobby.h"
#include "util/ServerLog.h"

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
// Each connection holds a worker while its request comes in: with this many, idle or dribbling
// connections by the dozen still leave workers for the operator's next request.
constexpr const char* kWorkers = "32";
// Answers the workers write are plain characters, not strings: inside the app the workers may
// still answer while the process ends and its static objects go.
// The monitoring text format's own type, so a scraper knows which version it reads.
constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";
constexpr std::string_view kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: "
                                        "46\r\n\r\nroom and limit must be whole numbers in range\n";
// No answer needs more lines than the rooms keep, and a room id is a positive 32-bit number.
constexpr long kMaxChatLines = 100000;
constexpr long kMaxRoomId = 2147483647;
constexpr std::string_view kNoRecords = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 25\r\n\r\nNo records are kept here\n";
constexpr std::string_view kBackupFailed =
    "HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: 45\r\n\r\nThe backup failed: the server's log says why\n";
constexpr std::string_view kForbidden =
    "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nForbidden\n";
constexpr std::string_view kNotFound =
    "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 10\r\n\r\nNot found\n";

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
        if (operations.refused) {
            operations.refused();
        }
        writeText(conn, kForbidden);
        return 403;
    }
    if (path == "/die") {
        ServerLog::log(LOGLEVEL_DEBUG, "******************Got a die command. Doing suicide***********");
        // Answered first: the server then stops as on SIGTERM, and this worker's connection is
        // closed before the interface goes.
        writeText(conn, okAnswer("Stopping\n"));
        operations.shutDown();
        return 200;
    }
    if (path == "/status") {
        writeText(conn, okAnswer(operations.status()));
    } else if (path == "/status.json") {
        writeText(conn, okAnswer(operations.statusJson(), "application/json"));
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
    } else if (path == "/records/backup") {
        const std::optional<std::string> copy = operations.backupRecords ? operations.backupRecords() : std::nullopt;
        if (!copy) {
            writeText(conn, kNoRecords);
            return 404;
        } else if (copy->empty()) {
            writeText(conn, kBackupFailed);
            return 500;
        } else {
            writeText(conn, okAnswer("Records backed up to " + *copy + "\n"));
        }
    } else if (path == "/broadcastchat") {
        const std::string chat = queryVariable(*info, "chatstr").value_or("");
        if (chat.empty()) {
            writeText(conn, okAnswer("Nothing sent: no chatstr given\n"));
        } else {
            // A member that cannot take the line is closed; every other room still gets it.
            const int rooms = operations.broadcastChat(chat);
            writeText(conn, okAnswer("Sent to " + std::to_string(rooms) + (rooms == 1 ? " room\n" : " rooms\n")));
        }
    } else {
        writeText(conn, kNotFound);
        return 404;
    }
    return 200;
}

int AdminHttpInterface::logLibraryMessage(const mg_connection*, const char* message)
{
    // The library's own complaints (a bad request, a socket that failed) belong in the server's log.
    if (message != nullptr) {
        ServerLog::log(LOGLEVEL_ERROR, std::string("admin interface: ") + message);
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
        "listening_ports", ports.c_str(), "num_threads", kWorkers, "request_timeout_ms", kRequestTimeoutMs, nullptr,
    };
    mg_callbacks callbacks{};
    callbacks.begin_request = handleRequest;
    callbacks.log_message = logLibraryMessage;
    std::unique_ptr<AdminHttpInterface> admin(new AdminHttpInterface(std::move(operations), address));
    mg_init_data init{};
    init.callbacks = &callbacks;
    init.user_data = admin.get();
    init.configuration_options = options;
    char reason[256] = {};
    mg_error_data error{};
    error.text = reason;
    error.text_buffer_size = sizeof reason;
    admin->m_context = mg_start2(&init, &error);
    if (admin->m_context == nullptr) {
        ServerLog::log(LOGLEVEL_ERROR, "Admin interface cannot listen on " + (address.empty() ? std::string("*") : address) +
                                           " port " + std::to_string(port) + ": " +
                                           (reason[0] != '\0' ? reason : "the HTTP library did not start"));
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
