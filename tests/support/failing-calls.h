// failing-calls.h -- a disk that fails on cue, and another program that acts at a chosen
// moment: system-call filters that make chosen calls fail, or run the test's own code in their
// place, in the process that sets them, for good (so: in a child, see child-process.h).
#pragma once

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <vector>

#if defined(__x86_64__)
// Sets a filter in this process: `rules` judge each x86-64 call, and a call that they let
// through, or a call of another architecture, is made.
inline bool SetCallFilter(const std::vector<sock_filter> &rules) {
    std::vector<sock_filter> code = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    code.insert(code.end(), rules.begin(), rules.end());
    code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

// From now on, in this process, each of these system calls fails with `error` where its fourth
// argument (pread's and pwrite's offset, fallocate's length, fsetxattr's size) is at least
// `from`: a disk that fails on cue. A `from` of 0 fails every call, whatever its arguments.
// False where no such filter can be set (then the process is as it was): the filter is
// written for x86-64 only.
struct FailingCall {
    int call;
    std::uint32_t from;
    int error;
};
inline bool FailCalls(const std::vector<FailingCall> &calls) {
#if defined(__x86_64__)
    std::vector<sock_filter> code;
    for (const FailingCall &c : calls) {
        const auto error = static_cast<std::uint32_t>(c.error) & SECCOMP_RET_DATA;
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(c.call), 0, 4));
        // The low half of the argument, little-endian.
        code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[3])));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, c.from, 0, 1));
        code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error));
        code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    }
    return SetCallFilter(code);
#else
    (void)calls;
    return false;
#endif
}
inline bool FailCalls(std::initializer_list<FailingCall> calls) {
    return FailCalls(std::vector<FailingCall>(calls));
}

// Every call that changes a file's mode, each failing with `error`: pass the result to
// FailCalls.
inline std::vector<FailingCall> ModeCalls(int error) {
    std::vector<FailingCall> calls;
    for (int call : {SYS_chmod, SYS_fchmod, SYS_fchmodat})
        calls.push_back({call, 0, error});
#ifdef SYS_fchmodat2
    calls.push_back({SYS_fchmodat2, 0, error});
#endif
    return calls;
}

// Every call that changes a file's owner or group, each failing with `error`. Inside a user
// namespace, an owner or group that the namespace does not map is answered so (EINVAL).
inline std::vector<FailingCall> OwnerCalls(int error) {
    std::vector<FailingCall> calls;
    for (int call : {SYS_chown, SYS_fchown, SYS_lchown, SYS_fchownat})
        calls.push_back({call, 0, error});
    return calls;
}

// Every call that changes a file's mode or owner, each failing with `error`; with
// `attributes`, the calls that set or remove extended attributes (an ACL among them) too. A
// disk that keeps none of them, such as a FAT disk through FUSE, answers so (ENOSYS,
// EOPNOTSUPP): pass the result to FailCalls.
inline std::vector<FailingCall> ModeOwnerCalls(int error, bool attributes) {
    std::vector<FailingCall> calls = ModeCalls(error);
    for (const FailingCall &call : OwnerCalls(error))
        calls.push_back(call);
    if (attributes)
        for (int call : {SYS_setxattr, SYS_lsetxattr, SYS_fsetxattr, SYS_removexattr,
                         SYS_lremovexattr, SYS_fremovexattr})
            calls.push_back({call, 0, error});
    return calls;
}

// The old files that a save or a Generate meets on such a disk, through the window: the
// errno the disk answers with, and the old file's mode. The new file is made 0600, so a file
// of that mode is replaced with no change asked for, and one of mode 0644 is written in place.
struct DiskWithoutFileModes {
    const char *name;
    int error;
    mode_t mode;
};
inline constexpr DiskWithoutFileModes kDisksWithoutFileModes[] = {
    {"ENOSYS, the new file's mode", ENOSYS, 0600},
    {"ENOSYS, another mode", ENOSYS, 0644},
    {"EOPNOTSUPP, the new file's mode", EOPNOTSUPP, 0600},
    {"EOPNOTSUPP, another mode", EOPNOTSUPP, 0644},
};

// What runs in place of a system call: given the call's six arguments, its result (-errno
// for a failure).
using CallInstead = long (*)(const long (&args)[6]);
inline CallInstead &TheCallInstead() {
    static CallInstead instead = nullptr;
    return instead;
}

// From now on, in this process, none of the system calls `calls` is made: `instead` runs in
// its place, and what it gives is the call's result. It runs in a handler of SIGSYS, so it may
// do only what is safe there (system calls other than these). What another program would do
// at that moment of the code under test, such as replacing a file, is done so, at exactly that
// moment. False where no such filter can be set (then the process is as it was): written for
// x86-64 only.
inline bool DoInsteadOfCalls(std::initializer_list<int> calls, CallInstead instead) {
#if defined(__x86_64__)
    TheCallInstead() = instead;
    struct sigaction action {};
    action.sa_flags = SA_SIGINFO;
    action.sa_sigaction = [](int, siginfo_t *, void *context) {
        greg_t *registers = static_cast<ucontext_t *>(context)->uc_mcontext.gregs;
        const long args[6] = {registers[REG_RDI], registers[REG_RSI], registers[REG_RDX],
                              registers[REG_R10], registers[REG_R8],  registers[REG_R9]};
        registers[REG_RAX] = TheCallInstead()(args);
    };
    if (sigaction(SIGSYS, &action, nullptr) != 0)
        return false;
    std::vector<sock_filter> code = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (int call : calls) {
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
        code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP));
    }
    return SetCallFilter(code);
#else
    (void)calls;
    (void)instead;
    return false;
#endif
}

// Why a test that needs FailCalls or DoInsteadOfCalls skips where it returns false.
constexpr const char *kNoCallFilter =
    "no system-call filter can be set on this machine (x86-64 only)";

