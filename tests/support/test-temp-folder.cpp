// A temporary folder that cannot be made fails the test that asked for it, at once: the test
// must never go on with names that lead under the working folder or the root. So does a file
// that cannot be written in it: the test would go on without the file it set up.
#include "temp-folder.h"

#include "child-process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace {

// TMPDIR names a folder in which no one, root included, can make a folder.
TEST(TempFolder, AFolderThatCannotBeMadeThrows) {
    const char *was = std::getenv("TMPDIR");
    const std::optional<std::string> old = was ? std::optional<std::string>(was) : std::nullopt;
    setenv("TMPDIR", "/proc", 1);
    EXPECT_THROW({ TempFolder folder; }, std::runtime_error);
    if (old)
        setenv("TMPDIR", old->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// A file that cannot be made, and one that the disk takes only part of (a limit on a file's
// size stands in for a full disk, and holds for root too), throw with the path and the reason.
// Each runs in a child, which the limit cannot outlive.
TEST(TempFolder, AFileThatCannotBeWrittenWholeThrows) {
    TempFolder tmp;
    const struct {
        const char *name;
        std::string path;
        rlim_t sizeLimit; // 0: none
        int error;
    } cases[] = {
        {"in a folder that does not exist", tmp / "no such folder/file", 0, ENOENT},
        {"larger than the disk takes", tmp / "file", 1000, EFBIG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult child = RunInChild([&] {
            if (c.sizeLimit != 0) {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{c.sizeLimit, c.sizeLimit};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    return 3;
            }
            try {
                TempFolder::Put(c.path, std::string(100000, 'x'));
            } catch (const std::runtime_error &e) {
                const std::string why = e.what();
                return why.find(c.path) != std::string::npos &&
                               why.find(std::strerror(c.error)) != std::string::npos
                           ? 0
                           : 2;
            }
            return 1;
        });
        ASSERT_TRUE(child.exited) << child.Describe();
        EXPECT_EQ(child.status, 0)
            << "1: no exception, 2: the path or the reason missing from it, 3: no limit set";
    }
}

} // namespace
