// A bounded wait for code that must not block on a named pipe. Should the
// guarded code still run after the limit, the guard keeps opening the pipes
// at both ends for a moment, which releases an open or a read stuck on them,
// and Finish() says so: the test fails instead of hanging the suite.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace inputtest {

class PipeGuard {
public:
    PipeGuard(std::vector<std::string> pipes, std::chrono::seconds limit)
        : pipes_(std::move(pipes)), watch_([this, limit] { Watch(limit); }) {}
    ~PipeGuard() { Finish(); }

    // Ends the watch; true if the guarded code had to be released.
    bool Finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        if (watch_.joinable()) watch_.join();
        return released_;
    }

private:
    void Watch(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
        released_ = true;
        while (!finished_) {
            std::vector<int> fds;
            for (const std::string& path : pipes_) {
                int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) fds.push_back(fd);
            }
            done_.wait_for(lock, std::chrono::milliseconds(100), [this] { return finished_; });
            for (int fd : fds) close(fd);  // the last writer gone: a stuck read ends
        }
    }

    std::vector<std::string> pipes_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    bool released_ = false;
    std::thread watch_;
};

}  // namespace inputtest
