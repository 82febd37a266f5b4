#include "openssl_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "ser2net_server.h"

extern char** environ;

namespace kelt::testing {

TOpensslServer::~TOpensslServer()
{
    Stop();
}

::testing::AssertionResult TOpensslServer::Start(const std::string& cert, const std::string& key,
                                                 const std::string& clientCa)
{
    port_ = FreeLocalPort();
    // A port of 0 means none was found.
    if (port_ == 0)
        return ::testing::AssertionFailure() << "no free port on 127.0.0.1";
    // argv points into the strings of args, which stay alive until the spawn. With clientCa,
    // -Verify 1 requires a client certificate, and -verify_return_error makes a bad one end the
    // handshake.
    std::vector<std::string> args{"openssl", "s_server", "-quiet", "-accept", "127.0.0.1:" + std::to_string(port_),
                                  "-cert", cert, "-key", key};
    if (!clientCa.empty())
        args.insert(args.end(), {"-Verify", "1", "-verify_return_error", "-CAfile", clientCa});
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2];
    // Both ends are close-on-exec; dup2 onto descriptor 0 gives the child a copy without that
    // flag, so only the read end reaches it.
    if (::pipe2(in, O_CLOEXEC) != 0)
        return ::testing::AssertionFailure() << "no pipe";
    const std::string log = folder_ + "/s_server-" + std::to_string(port_) + ".log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawnp(&pid_, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    // input_ is set even when the spawn fails, so Stop still closes the write end.
    input_ = in[1];
    if (spawned != 0) {
        pid_ = -1;
        return ::testing::AssertionFailure() << "openssl cannot be started";
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ListeningOnLoopback(port_)) {
        int status = 0;
        // An exit during startup is reaped here and reported with the log.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            std::ifstream text(log);
            std::stringstream said;
            said << text.rdbuf();
            return ::testing::AssertionFailure() << "openssl s_server ended at start: " << said.str();
        }
        // On timeout pid_ stays set, so Stop ends the process that is still running.
        if (std::chrono::steady_clock::now() > deadline)
            return ::testing::AssertionFailure() << "openssl s_server does not listen on 127.0.0.1:" << port_;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionSuccess();
}

void TOpensslServer::Stop()
{
    // SIGTERM, then a blocking wait.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (input_ >= 0)
        ::close(input_);
    input_ = -1;
}

std::string TOpensslServer::Address(const std::string& host) const
{
    return "tls://" + host + ":" + std::to_string(port_);
}

} // namespace kelt::testing
