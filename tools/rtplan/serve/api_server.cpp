// SPDX-License-Identifier: Apache-2.0
// Routes, request checks and the library lock of rtplan serve.
#include "serve/api_server.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <functional>
#include <random>

#include "serve/web_assets.h"
#include "tool_error.h"

namespace rtplan::tool {

namespace {

// Turns HTTP requests into calls on the served target and their results into JSON. The constructor
// installs the checks and routes, Bind fixes the port and the accepted Host values that those
// checks read, and Run then blocks while serving, so the calls must come in that order. A request
// first passes Admitted, then its route parses the body through Arguments, and Answer runs the
// work under the library lock. Progress routes take the same lock themselves, because they stream
// their output while the command is still running.
constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kTokenHeader = "X-Rtplan-Token";

// The page is served by this process alone; the graph renderer compiles WebAssembly.
constexpr const char* kContentPolicy =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' "
    "'unsafe-inline'; img-src 'self' data:; connect-src 'self'; base-uri 'none'; "
    "form-action 'none'; frame-ancestors 'none'";

bool SameText(const std::string& a, const std::string& b) {
    // Compares every byte, so that the time taken does not tell how much of a guess was right.
    if (a.size() != b.size()) return false;
    // Differences are gathered with OR and tested once after the loop, so a mismatch in the first
    // byte costs as much as one in the last. Only the length check returns early, and the token's
    // length is fixed at 64 anyway.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string Dump(const Json& doc) {
    // The replace handler swaps invalid UTF-8 for the replacement character; the default handler
    // would throw on such text, for example a file name in another encoding.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void Refuse(httplib::Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content(Dump(Json{{"ok", false}, {"error", {{"message", message}}}}), kJsonType);
}

bool IsApi(const std::string& path) { return path.rfind("/api/", 0) == 0; }

// Whether host is "ADDRESS:port" with ADDRESS an IPv4 or bracketed IPv6 literal: a Host
// header no DNS name can produce.
bool NamesAddressLiteral(const std::string& host, int port) {
    const std::string suffix = ":" + std::to_string(port);
    if (host.size() <= suffix.size() ||
        host.compare(host.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    std::string address = host.substr(0, host.size() - suffix.size());
    // Sized for IPv6, which also covers the four bytes of an IPv4 address. The parsed bytes are
    // dropped; only whether parsing succeeded counts.
    unsigned char bytes[sizeof(in6_addr)];
    if (address.size() > 2 && address.front() == '[' && address.back() == ']')
        return ::inet_pton(AF_INET6, address.substr(1, address.size() - 2).c_str(), bytes) == 1;
    return ::inet_pton(AF_INET, address.c_str(), bytes) == 1;
}

}  // namespace

std::string RandomToken() {
    std::random_device source;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string token;
    // Each digit carries 4 bits, so 64 of them give a 256-bit token.
    for (int i = 0; i < 64; ++i) token += "0123456789abcdef"[digit(source)];
    return token;
}

ApiServer::ApiServer(ServedTarget& target)
    : target_(target), http_(std::make_unique<httplib::Server>()), token_(RandomToken()) {
    http_->set_payload_max_length(kMaxRequestBody);
    // Runs ahead of every route. The headers are set before the check so that refusals carry them
    // too, and Handled ends the request with the answer Admitted has already filled in.
    http_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            response.set_header("X-Content-Type-Options", "nosniff");
            response.set_header("Referrer-Policy", "no-referrer");
            response.set_header("Cache-Control", "no-store");
            return Admitted(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                               : httplib::Server::HandlerResponse::Handled;
        });
    // Answer turns only ToolError into a document; other exceptions from a route end up here as a
    // 500. Something not derived from std::exception keeps the generic message.
    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr error) {
            std::string message = "internal error";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                message = e.what();
            } catch (...) {
            }
            Refuse(response, 500, message);
        });
    AddRoutes();
}

ApiServer::~ApiServer() = default;

bool ApiServer::Admitted(const httplib::Request& request, httplib::Response& response) const {
    // A page of another site that reaches this port through a name of its own (DNS
    // rebinding) sends that name as Host.
    const std::string host = request.get_header_value("Host");
    // hosts_ is filled by Bind, which leaves at least one entry, so begin() in the refusal is
    // valid once the server runs.
    if (hosts_.count(host) == 0 && !(anyAddress_ && NamesAddressLiteral(host, port_))) {
        Refuse(response, 403, "this server answers only to " + *hosts_.begin());
        return false;
    }
    // Page files are served without the token, since the browser must load them before any script
    // can send the header.
    if (IsApi(request.path) && !SameText(request.get_header_value(kTokenHeader), token_)) {
        Refuse(response, 401,
               "the access token is missing or wrong: open the address "
               "rtplan serve printed");
        return false;
    }
    return true;
}

void ApiServer::Answer(httplib::Response& response, const std::string& path,
                       const std::function<Json()>& work) {
    Json doc;
    {
        // Held only while the work runs; turning the document into text happens after release. An
        // exception that is not a ToolError still unlocks on its way out.
        std::lock_guard<std::mutex> hold(library_);
        try {
            doc = work();
        } catch (const ToolError& error) {
            // A failed command is still an HTTP success: the status is left alone, and the page
            // has to look at "ok" and "exitStatus".
            doc = Json{{"command", path},
                       {"ok", false},
                       {"exitStatus", error.ExitStatus()},
                       {"error", {{"message", error.what()}}}};
        }
    }
    response.set_content(Dump(doc), kJsonType);
}

void ApiServer::AddRoutes() {
    for (const WebAsset& asset : WebAssets()) {
        auto handler = [asset](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Security-Policy", kContentPolicy);
            response.set_content(asset.body.data(), asset.body.size(),
                                 std::string(asset.contentType).c_str());
        };
        http_->Get(std::string(asset.path), handler);
        // The start URL points at "/", so the index page is registered under both paths.
        if (asset.path == "/index.html") http_->Get("/", handler);
    }
    http_->Get("/api/session", [this](const httplib::Request&, httplib::Response& response) {
        Answer(response, "/api/session", [this] { return target_.Description(); });
    });
    // Documents the server composes itself; their body must be empty or {}.
    AddComposedRoute("/api/catalogue", [this] { return target_.Catalogue(); });
    AddComposedRoute("/api/ini-documents", [this] { return target_.IniDocumentsJson(); });
    // The handlers keep references to these elements, so the list must stay unchanged and outlive
    // the server.
    for (const Endpoint& endpoint : CommandEndpoints()) {
        http_->Post(endpoint.path, [this, &endpoint](const httplib::Request& request,
                                                     httplib::Response& response) {
            std::optional<CommandArgs> args = Arguments(endpoint, request, response);
            if (!args) return;
            // Capturing args by reference works because Answer finishes the work before it
            // returns.
            Answer(response, endpoint.path,
                   [this, &endpoint, &args] { return target_.Run(endpoint, *args); });
        });
        if (endpoint.mode == RunMode::Apply) AddProgressRoute(endpoint);
    }
    // Also called for refusals made elsewhere, such as a 401 or 400; they match neither branch and
    // keep their own message.
    http_->set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.status == 413) {
            Refuse(response, 413,
                   "the request body is larger than " + std::to_string(kMaxRequestBody) + " bytes");
        } else if (response.status == 404 && IsApi(request.path)) {
            Refuse(response, 404, "no such API call: " + request.method + " " + request.path);
        }
    });
}

std::optional<CommandArgs> ApiServer::Arguments(const Endpoint& endpoint,
                                                const httplib::Request& request,
                                                httplib::Response& response) {
    ParsedRequest parsed = ParseRequestBody(endpoint, request.body);
    if (!parsed.args) Refuse(response, 400, parsed.problem);
    return parsed.args;
}

void ApiServer::AddComposedRoute(const std::string& path, std::function<Json()> compose) {
    // path and compose are captured by value because the handler outlives this call's parameters.
    http_->Post(path, [this, path, compose = std::move(compose)](const httplib::Request& request,
                                                                 httplib::Response& response) {
        // An endpoint with no accepted fields, built only so that the usual body check applies.
        // "/api/catalogue" gives the command name "catalogue".
        const Endpoint endpoint{path, path.substr(path.rfind('/') + 1), RunMode::Query, 0, 0};
        if (Arguments(endpoint, request, response)) Answer(response, path, compose);
    });
}

void ApiServer::AddProgressRoute(const Endpoint& endpoint) {
    // The change of an apply endpoint with its progress, line by line as the run goes: one
    // JSON object a line, {"line": text}, and last {"exitStatus": n}.
    std::string path = "/api/apply-progress/" + endpoint.path.substr(endpoint.path.rfind('/') + 1);
    http_->Post(path, [this, &endpoint](const httplib::Request& request,
                                        httplib::Response& response) {
        std::optional<CommandArgs> args = Arguments(endpoint, request, response);
        if (!args) return;
        // The provider runs after this handler has returned, hence its own copy of args. It also
        // has to catch exceptions itself to end the stream with a status line.
        response.set_chunked_content_provider(
            "application/x-ndjson",
            [this, &endpoint, args = *args](std::size_t, httplib::DataSink& sink) {
                auto send = [&sink](const Json& item) {
                    // Compact output escapes line feeds inside strings, which keeps each object on
                    // one line.
                    std::string text =
                        item.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
                    sink.write(text.data(), text.size());
                };
                // Stays in place when the run throws, so the closing line reports a refusal.
                int status = kExitRefused;
                {
                    // Held for the whole run, so other library requests wait until the change is
                    // finished.
                    std::lock_guard<std::mutex> hold(library_);
                    try {
                        status = target_.RunWithProgress(endpoint, args,
                                                         [&send](const std::string& line) {
                                                             send(Json{{"line", line}});
                                                         });
                    } catch (const std::exception& error) {
                        send(Json{{"line", std::string("rtplan: ") + error.what()}});
                    }
                }
                send(Json{{"exitStatus", status}});
                sink.done();
                return true;
            });
    });
}

void ApiServer::Bind(const std::string& address, int port) {
    bool bound = false;
    if (port == 0) {
        // The port picked by the system replaces 0 here, because the Host values and the start URL
        // are built from it.
        port = http_->bind_to_any_port(address);
        bound = port > 0;
    } else {
        bound = http_->bind_to_port(address, port);
    }
    if (!bound) {
        throw ToolError(kExitUsage,
                        "cannot listen on " + address + " port " + std::to_string(port));
    }
    address_ = address;
    port_ = port;
    std::string suffix = ":" + std::to_string(port);
    bool v6 = address.find(':') != std::string::npos;
    // IPv6 needs brackets to keep its colons apart from the port: "::1" with 8080 becomes
    // "[::1]:8080".
    hosts_ = {(v6 ? "[" + address + "]" : address) + suffix};
    // Listening on every address, the server is reached by any of the machine's addresses;
    // names other than localhost stay refused.
    anyAddress_ = address == "0.0.0.0" || address == "::";
    if (address == "127.0.0.1" || address == "::1" || address == "localhost" || anyAddress_) {
        hosts_.insert("localhost" + suffix);
        hosts_.insert("127.0.0.1" + suffix);
    }
}

// Meaningful only after Bind has stored the address and the real port.
std::string ApiServer::StartUrl() const {
    bool v6 = address_.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address_ + "]" : address_) + ":" + std::to_string(port_) +
           "/?token=" + token_;
}

void ApiServer::Run() { http_->listen_after_bind(); }

}  // namespace rtplan::tool
