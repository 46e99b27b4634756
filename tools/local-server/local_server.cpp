/*
 * Binds on the caller's thread and then serves on thread_, so a port that cannot be had throws
 * from start. The stopped_ flag, guarded by mutex_, links stop to the answers waiting in
 * waitOrStopped.
 */
#include "local_server.h"

#include <stdexcept>

#include <fmt/format.h>
#include <httplib.h>

namespace standin {

LocalServer::LocalServer(std::string name) : name_(std::move(name)), server_(std::make_unique<httplib::Server>()) {}

LocalServer::~LocalServer() { stop(); }

int LocalServer::start(int port) {
    port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1") : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
    if (port_ <= 0) throw std::runtime_error(fmt::format("{}: cannot listen on 127.0.0.1:{}", name_, port));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::yield();  // stop() reaches only a running server
    return port_;
}

void LocalServer::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    // Held-back answers must wake before the join below, or it would wait out their delays.
    stopping_.notify_all();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

bool LocalServer::waitOrStopped(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The predicate also catches a stop made before the wait began, which gives false at once.
    return !stopping_.wait_for(lock, delay, [this] { return stopped_; });
}

}  // namespace standin
