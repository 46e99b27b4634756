#pragma once
// An HTTP server on 127.0.0.1 that answers on a thread of its own: what every stand-in of an
// outside server (the traffic service, the download server) is built on. Its stop also ends
// the answers that are being held back on purpose.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace standin {

class LocalServer {
public:
    // `name` goes into the error of a port that cannot be had.
    explicit LocalServer(std::string name);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Where the handlers are set, before start.
    httplib::Server& http() { return *server_; }

    // Listens on 127.0.0.1 (port 0: a free one) and returns the port; throws when it cannot.
    int start(int port);
    void stop();
    int port() const { return port_; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // Waits up to `delay` (a held-back answer); false when the server stopped meanwhile.
    bool waitOrStopped(std::chrono::milliseconds delay);

private:
    std::string name_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
};

}  // namespace standin
