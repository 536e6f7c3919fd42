// SPDX-License-Identifier: Apache-2.0
// The HTTP side of rtplan serve: the page's files, the JSON API and the checks every
// request passes (Host header, access token, body size), with one lock around every
// library call whatever the HTTP threads do.
#ifndef RTPLAN_TOOLS_RTPLAN_SERVE_API_SERVER_H
#define RTPLAN_TOOLS_RTPLAN_SERVE_API_SERVER_H

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "serve/served_target.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace rtplan::tool {

// Requests larger than this are refused before they reach a handler.
inline constexpr std::size_t kMaxRequestBody = 64 * 1024;

class ApiServer {
public:
    // target is borrowed and must outlive the server.
    explicit ApiServer(ServedTarget& target);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Binds to address and port (0: any free port); throws ToolError when it cannot.
    void Bind(const std::string& address, int port);
    int Port() const { return port_; }
    // The address to open, with the access token.
    std::string StartUrl() const;
    // Answers requests until the process ends.
    void Run();

private:
    void AddRoutes();
    void AddProgressRoute(const Endpoint& endpoint);
    // A POST route answering with a document the server composes; it takes no fields.
    void AddComposedRoute(const std::string& path, std::function<Json()> compose);
    // The command's arguments from the request body; answers 400 itself when refused.
    static std::optional<CommandArgs> Arguments(const Endpoint& endpoint,
                                                const httplib::Request& request,
                                                httplib::Response& response);
    // The Host header and, for the API, the token; answers the refusal itself.
    bool Admitted(const httplib::Request& request, httplib::Response& response) const;
    void Answer(httplib::Response& response, const std::string& path,
                const std::function<Json()>& work);

    ServedTarget& target_;
    std::unique_ptr<httplib::Server> http_;
    std::mutex library_;  // held for every call into the library
    std::string token_;
    std::string address_;
    int port_ = 0;
    std::set<std::string> hosts_;  // the Host header values accepted
    bool anyAddress_ = false;      // bound to 0.0.0.0 or ::: address literals accepted too
};

// 64 hex digits from the system's random source.
std::string RandomToken();

}  // namespace rtplan::tool

#endif  // RTPLAN_TOOLS_RTPLAN_SERVE_API_SERVER_H
