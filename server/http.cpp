// Scoreboard: HTTP over libmicrohttpd. Its options bound connections (in all, and from one
// address), silence and the memory of a request's line and headers; a watch here bounds a
// request's whole time, which a slow client sending a byte now and then would otherwise stretch
// for ever, and the body's size, answered with 413.
#include "http.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace scores {

using Clock = std::chrono::steady_clock;

Response Refusal(int status, const std::string& message)
{
    Response r;
    r.status = status;
    r.body = nlohmann::json{{"error", message}}.dump() + "\n";
    return r;
}

namespace {

// A request on its way: its body coming in, then maybe its slow work, then its answer.
struct Pending
{
    Request request;
    bool tooLarge = false, working = false;
    std::unique_ptr<Response> answer;
};

// A connection open, for the watch on request times.
struct Open
{
    int fd;
    Clock::time_point since;  // its request began, or the last one ended
    bool working = false;     // set aside while its slow work goes on: that has its own limit
};

std::string AddressOf(MHD_Connection* c)
{
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (!info || !info->client_addr) return "";
    char text[INET6_ADDRSTRLEN] = "";
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text,
                  sizeof text);
    return text;
}

}  // namespace

struct HttpServer::Impl
{
    Options options;
    Handlers handlers;
    MHD_Daemon* daemon = nullptr;
    int listening = -1;

    std::mutex openMutex;
    std::unordered_map<MHD_Connection*, Open> open;
    std::thread watch;
    std::atomic<bool> stopping{false};

    std::mutex workMutex;
    std::condition_variable workDone;
    int working = 0;

    size_t MaxBody() const { return static_cast<size_t>(options.maxBodyKiB) << 10; }

    MHD_Result Send(MHD_Connection* c, const Response& r)
    {
        MHD_Response* response = MHD_create_response_from_buffer(
            r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, "Content-Type", r.type.c_str());
        MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
        MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
        bool cached = false;
        for (const auto& h : r.headers) {
            MHD_add_response_header(response, h.first.c_str(), h.second.c_str());
            cached = cached || h.first == "Cache-Control";
        }
        if (!cached) MHD_add_response_header(response, "Cache-Control", "no-cache");
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
        MHD_destroy_response(response);
        return queued;
    }

    // The board's answer; whatever it throws is its failure, said on standard error, never
    // through the library's C.
    Response Answer(const Request& r)
    {
        try {
            return handlers.answer(r);
        } catch (const std::exception& e) {
            // Not the request's own words: they are a stranger's, for a terminal or a log.
            std::fprintf(stderr, "lanepop-scores: a request failed: %s\n", e.what());
            return Refusal(500, "the board failed to answer");
        }
    }

    MHD_Result TooLarge(MHD_Connection* c)
    {
        return Send(c, Refusal(413, "a request's body is at most " +
                                        std::to_string(options.maxBodyKiB) + " KiB"));
    }

    void SetWorking(MHD_Connection* c, bool on)
    {
        std::lock_guard<std::mutex> lock(openMutex);
        const auto it = open.find(c);
        if (it == open.end()) return;
        it->second.working = on;
        it->second.since = Clock::now();
    }

    MHD_Result Access(MHD_Connection* c, const char* url, const char* method, const char* upload,
                      size_t* size, void** context)
    {
        auto* p = static_cast<Pending*>(*context);
        if (!p) {
            p = new Pending;
            *context = p;
            p->request.method = method;
            p->request.path = url;
            p->request.address = AddressOf(c);
            MHD_get_connection_values_n(
                c, MHD_GET_ARGUMENT_KIND,
                [](void* cls, MHD_ValueKind, const char* key, size_t keySize, const char* value,
                   size_t valueSize) {
                    static_cast<Request*>(cls)->query[std::string(key, keySize)] =
                        value ? std::string(value, valueSize) : "";
                    return MHD_YES;
                },
                &p->request);
            // Said too large from the start: answered before a byte of it is read.
            const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length");
            if (length && std::strtoull(length, nullptr, 10) > MaxBody()) return TooLarge(c);
            return MHD_YES;
        }
        if (*size > 0) {
            if (!p->tooLarge && p->request.body.size() + *size > MaxBody()) p->tooLarge = true;
            if (!p->tooLarge) p->request.body.append(upload, *size);
            *size = 0;
            return MHD_YES;
        }
        if (p->answer) return Send(c, *p->answer);
        if (p->working) return MHD_YES;
        if (p->tooLarge) return TooLarge(c);
        if (!handlers.isSlow(p->request)) return Send(c, Answer(p->request));
        // Set aside until its work is done; the thread that does it brings it back.
        p->working = true;
        SetWorking(c, true);
        {
            std::lock_guard<std::mutex> lock(workMutex);
            ++working;
        }
        MHD_suspend_connection(c);
        std::thread([this, c, p] {
            Response r = Answer(p->request);
            p->answer = std::make_unique<Response>(std::move(r));
            SetWorking(c, false);
            MHD_resume_connection(c);
            std::lock_guard<std::mutex> lock(workMutex);
            --working;
            workDone.notify_all();
        }).detach();
        return MHD_YES;
    }

    // Drops the connections whose request has taken too long: shutting the socket down has the
    // library see its end and close it. The socket is still the connection's while it is in
    // `open`, which it leaves before the library closes it.
    void Watch()
    {
        const auto limit = std::chrono::seconds(options.requestSeconds);
        while (!stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const auto now = Clock::now();
            std::lock_guard<std::mutex> lock(openMutex);
            for (const auto& [c, o] : open)
                if (!o.working && now - o.since > limit) shutdown(o.fd, SHUT_RDWR);
        }
    }

    bool Listen(std::string* where, std::string* error)
    {
        std::string host = options.listen, port;
        const size_t colon = host.rfind(':');
        if (colon == std::string::npos) {
            *error = "--listen takes ADDRESS:PORT";
            return false;
        }
        port = host.substr(colon + 1);
        host = host.substr(0, colon);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
            host = host.substr(1, host.size() - 2);
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
            *error = "--listen: " + options.listen + " is not a numeric address and port";
            return false;
        }
        listening = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const bool bound = listening >= 0 &&
                           bind(listening, found->ai_addr, found->ai_addrlen) == 0 &&
                           listen(listening, 1024) == 0;
        const int family = found->ai_family;
        freeaddrinfo(found);
        if (!bound) {
            *error = "cannot listen on " + options.listen + ": " + std::strerror(errno);
            return false;
        }
        sockaddr_storage at{};
        socklen_t length = sizeof at;
        getsockname(listening, reinterpret_cast<sockaddr*>(&at), &length);
        const int actual =
            ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&at)->sin6_port
                                     : reinterpret_cast<sockaddr_in*>(&at)->sin_port);
        *where = "http://" + (family == AF_INET6 ? "[" + host + "]" : host) + ":" +
                 std::to_string(actual) + "/";
        return true;
    }
};

HttpServer::HttpServer(const Options& options, Handlers handlers) : impl_(std::make_unique<Impl>())
{
    impl_->options = options;
    impl_->handlers = std::move(handlers);
}

HttpServer::~HttpServer()
{
    Stop();
}

bool HttpServer::Start(std::string* where, std::string* error)
{
    Impl* i = impl_.get();
    if (!i->Listen(where, error)) return false;
    const auto access = [](void* cls, MHD_Connection* c, const char* url, const char* method,
                           const char*, const char* upload, size_t* size, void** context) {
        return static_cast<Impl*>(cls)->Access(c, url, method, upload, size, context);
    };
    const auto completed = [](void* cls, MHD_Connection* c, void** context,
                              MHD_RequestTerminationCode) {
        delete static_cast<Pending*>(*context);
        *context = nullptr;
        Impl* impl = static_cast<Impl*>(cls);
        std::lock_guard<std::mutex> lock(impl->openMutex);
        const auto it = impl->open.find(c);
        if (it != impl->open.end()) it->second.since = Clock::now();
    };
    const auto notify = [](void* cls, MHD_Connection* c, void**, MHD_ConnectionNotificationCode n) {
        Impl* impl = static_cast<Impl*>(cls);
        std::lock_guard<std::mutex> lock(impl->openMutex);
        if (n == MHD_CONNECTION_NOTIFY_CLOSED) {
            impl->open.erase(c);
            return;
        }
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info) impl->open[c] = Open{info->connect_fd, Clock::now()};
    };
    // The memory of a connection holds its request's line and headers, and the body as it
    // comes in (which is copied out at once).
    const size_t memory =
        std::max<size_t>(static_cast<size_t>(i->options.maxHeaderKiB) << 10, 8192);
    const unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    using Access = MHD_AccessHandlerCallback;
    i->daemon = MHD_start_daemon(
        flags, 0, nullptr, nullptr, static_cast<Access>(access), i, MHD_OPTION_LISTEN_SOCKET,
        i->listening, MHD_OPTION_THREAD_POOL_SIZE, static_cast<unsigned>(i->options.threads),
        MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(i->options.connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, static_cast<unsigned>(i->options.connectionsPerAddress),
        MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(i->options.idleSeconds),
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory, MHD_OPTION_STRICT_FOR_CLIENT, 1,
        MHD_OPTION_NOTIFY_COMPLETED, static_cast<MHD_RequestCompletedCallback>(completed), i,
        MHD_OPTION_NOTIFY_CONNECTION, static_cast<MHD_NotifyConnectionCallback>(notify), i,
        MHD_OPTION_END);
    if (!i->daemon) {
        *error = "cannot start answering on " + i->options.listen;
        return false;
    }
    i->watch = std::thread([i] { i->Watch(); });
    return true;
}

void HttpServer::Stop()
{
    Impl* i = impl_.get();
    if (!i->daemon) return;
    MHD_quiesce_daemon(i->daemon);
    {
        std::unique_lock<std::mutex> lock(i->workMutex);
        i->workDone.wait(lock, [i] { return i->working == 0; });
    }
    MHD_stop_daemon(i->daemon);
    i->daemon = nullptr;
    i->stopping = true;
    if (i->watch.joinable()) i->watch.join();
    close(i->listening);
}

}  // namespace scores
