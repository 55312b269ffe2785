#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>

extern char** environ;

namespace corvane::test
{

/** A virtual X server (Xvfb) of the test process's own: started on the first
    call, it is on DISPLAY from then on and stops when the process ends. The
    GUI tests draw on it whatever DISPLAY said (the test main clears DISPLAY),
    so that none draws on or reads from a desktop, and tests that run at the
    same time do not share a screen. Returns false when Xvfb cannot start. */
inline bool usePrivateDisplay()
{
    struct Server
    {
        pid_t pid = -1;
        bool running = false;

        Server()
        {
            int fds[2];
            if (pipe(fds) != 0)
                return;
            // Both ends above the standard descriptors and closed in the child
            // but for the one Xvfb writes its display number to (as fd 3).
            const int readEnd = fcntl(fds[0], F_DUPFD_CLOEXEC, 10), writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
            close(fds[0]);
            close(fds[1]);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
            char* const argv[] = {
                const_cast<char*>("Xvfb"),      const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                const_cast<char*>("-screen"),   const_cast<char*>("0"),          const_cast<char*>("1920x1200x24"),
                const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),        nullptr
            };
            const bool spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv, environ) == 0;
            posix_spawn_file_actions_destroy(&actions);
            close(writeEnd);
            // The display number, a line written once the server takes clients (within 20 s).
            std::string number;
            pollfd ready{ readEnd, POLLIN, 0 };
            char c = 0;
            while (spawned && poll(&ready, 1, 20000) == 1 && read(readEnd, &c, 1) == 1 && c != '\n')
                number += c;
            close(readEnd);
            if (!spawned || number.empty() || c != '\n')
                return;
            setenv("DISPLAY", (":" + number).c_str(), 1);
            running = true;
        }

        ~Server()
        {
            if (pid <= 0)
                return;
            kill(pid, SIGTERM);
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        }
    };
    static Server server;
    return server.running;
}

} // namespace corvane::test
