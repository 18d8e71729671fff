// child-process.h -- running part of a test where it cannot harm the test process or the
// machine: in a forked child (as another user, in a user namespace of its own, without a working
// folder, with a folder of the test's own as its root, or after process-wide set-up that runs
// once), and under a guard that turns a hang into a failure.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <string>

// While it lives, a process that hangs is ended by SIGALRM, so that a blocking call fails its
// test instead of stopping the whole run.
class HangGuard {
  public:
    explicit HangGuard(unsigned seconds = 10) { alarm(seconds); }
    ~HangGuard() { alarm(0); }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;
};

// How a child ended, as a test reads it.
struct ChildResult {
    bool exited = false; // false: ended by a signal (`signal`), or never started or lost
    int status = -1;     // the exit status when it exited
    int signal = 0;
    std::string Describe() const {
        if (exited)
            return "exited with " + std::to_string(status);
        if (signal != 0)
            return "ended by signal " + std::to_string(signal);
        return "could not be started or waited for";
    }
};

// Runs `body` in a forked child that exits with body's result at once (no test framework
// clean-up runs there), under a HangGuard of `seconds`. The child shares nothing with the
// test process but what fork copies, so it may change signals, limits and its user. A child
// that cannot be waited for comes back as neither exited nor signalled. An exception out of
// body ends the child with status 126: it must never reach the copy of the test framework in
// the child, which would go on running tests there.
inline ChildResult RunInChild(const std::function<int()> &body, unsigned seconds = 20) {
    ChildResult result;
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        alarm(seconds);
        int status = 126;
        try {
            status = body();
        } catch (...) {
        }
        _exit(status);
    }
    // Only an interrupted wait is waited again; any other error (the child reaped elsewhere,
    // SIGCHLD ignored) leaves nothing to wait for, and the child counts as lost.
    int status = 0;
    pid_t waited = 0;
    do
        waited = waitpid(pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return result;
    result.exited = WIFEXITED(status);
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

// Makes this process the unprivileged user "nobody", with nobody's group and no others: 0, or
// the error number of the step that failed.
inline int BecomeNobody() {
    const passwd *nobody = getpwnam("nobody");
    if (!nobody)
        return ENOENT;
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
        return errno;
    return 0;
}

// Runs `body` as in RunInChild, as the user "nobody". Exit status 125 means the child could not
// become nobody.
inline ChildResult RunAsNobody(const std::function<int()> &body) {
    return RunInChild([&] { return BecomeNobody() == 0 ? body() : 125; });
}

// Permission tests need a user that the permission bits bind: root passes them. Empty when the
// test process can become the unprivileged user "nobody" in a child; otherwise why not. Being
// root is not enough: root of a user namespace that maps no ID for nobody cannot become it, so
// a child tries.
inline std::string CannotRunAsNobody() {
    if (geteuid() != 0)
        return "the tests run as an ordinary user, who cannot become another one";
    if (!getpwnam("nobody"))
        return "the system has no user \"nobody\"";
    const ChildResult tried = RunInChild(BecomeNobody);
    if (!tried.exited)
        return "a child that tries to become \"nobody\" " + tried.Describe();
    if (tried.status != 0)
        return std::string("this process cannot become \"nobody\": ") + std::strerror(tried.status);
    return "";
}

// Leaves this process in a working folder that is gone: makes a folder in `parent`, enters it
// and removes it, as when the user deletes the folder a program was started in. Relative names
// then have no folder to be taken from. False where it could not.
inline bool LeaveWorkingFolder(const std::string &parent) {
    const std::string folder = parent + "/removed working folder";
    char here[PATH_MAX];
    return mkdir(folder.c_str(), 0700) == 0 && chdir(folder.c_str()) == 0 &&
           rmdir(folder.c_str()) == 0 && getcwd(here, sizeof here) == nullptr;
}

// Runs `body` as RunInChild does, in a working folder that is gone (LeaveWorkingFolder). Exit
// status 125 means the child could not leave itself without a working folder.
inline ChildResult RunWithoutWorkingFolder(const std::string &parent,
                                           const std::function<int()> &body) {
    return RunInChild([&] { return LeaveWorkingFolder(parent) ? body() : 125; });
}

// Writes the whole of `text` to the file at `path`, which must exist: 0, or the error number.
inline int WriteSystemFile(const char *path, const std::string &text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const ssize_t written = write(fd, text.data(), text.size());
    const int error = written == static_cast<ssize_t>(text.size()) ? 0 : written < 0 ? errno : EIO;
    close(fd);
    return error;
}

// Takes this process, for good (so: in a child, which has one thread), into a user namespace
// of its own, where it has every right over what the namespace owns, and where its own user
// and group are mapped as themselves and no other user or group is: a file of another owner
// shows the system's overflow user there, as in a sandboxed desktop or a rootless container.
// 0, or the error number of the step that failed.
inline int EnterOwnUserNamespace() {
    const uid_t user = geteuid();
    const gid_t group = getegid();
    if (unshare(CLONE_NEWUSER) != 0)
        return errno;
    // The system maps a group only once the new namespace has given up setgroups.
    const std::string maps[][2] = {
        {"/proc/self/setgroups", "deny"},
        {"/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1"},
        {"/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1"},
    };
    for (const auto &map : maps)
        if (const int error = WriteSystemFile(map[0].c_str(), map[1]))
            return error;
    return 0;
}

// Makes `folder` this process's root ("/") and its working folder that root, for good (so: in
// a child): 0, or the error number of the step that failed. What the process then does at the
// root, it does in the folder, never at the machine's root. A user without the right to change
// the root (anyone but root) first takes a user namespace of its own, in which it has that
// right; its user and group stay the same there, so that files are its own as before.
inline int EnterOwnRoot(const std::string &folder) {
    if (chroot(folder.c_str()) != 0) {
        if (errno != EPERM)
            return errno;
        if (const int error = EnterOwnUserNamespace())
            return error;
        if (chroot(folder.c_str()) != 0)
            return errno;
    }
    return chdir("/") == 0 ? 0 : errno;
}

// Empty when a child of the test process can make a folder its root (EnterOwnRoot); otherwise
// why not, e.g. where user namespaces are turned off for users who are not root.
inline std::string CannotEnterOwnRoot() {
    const ChildResult tried = RunInChild([] { return EnterOwnRoot("/"); });
    if (!tried.exited)
        return "a child that tries to make a folder its root " + tried.Describe();
    if (tried.status != 0)
        return std::string("this process cannot make a folder its root, not even in a user "
                           "namespace of its own: ") +
               std::strerror(tried.status);
    return "";
}

// Runs `body` as RunWithoutWorkingFolder does, with `root` as the child's root ("/"): a name
// taken at the root is a name in `root`, which the test made, so that a fault that reads or
// writes at the root reads or writes there, where the test can see it. `body` reaches only
// what is in `root`. Exit status 125 means the child could not be set up so; a test first asks
// CannotEnterOwnRoot whether it can.
inline ChildResult RunAtOwnRootWithoutWorkingFolder(const std::string &root,
                                                    const std::function<int()> &body) {
    return RunInChild(
        [&] { return EnterOwnRoot(root) == 0 && LeaveWorkingFolder("/") ? body() : 125; });
}
