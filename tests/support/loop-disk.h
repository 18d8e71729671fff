// loop-disk.h -- a small ext4 disk of a test's own: an image file in the test's temporary
// folder, attached to loop devices and mounted in that folder, and all of it undone when the
// disk goes, however the test ends. It needs root, loop devices and mkfs.ext4 (e2fsprogs);
// CannotUseLoopDisks() says which is missing.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The file systems' hash seed, the same on every disk: with it, a file system made anew gives
// a new folder of the same name the inode that the old one's folder had.
constexpr const char *kLoopDiskHashSeed = "6f1c2a4e-3b5d-4e7f-8a9b-0c1d2e3f4a5b";

// The absolute path of mkfs.ext4, or "" when it is not installed: it lives in sbin, which a
// user's PATH may lack.
inline std::string Mkfs() {
    for (const char *folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        const std::string path = std::string(folder) + "/mkfs.ext4";
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

// Why this test cannot make disks of its own here, or "" when it can.
inline std::string CannotUseLoopDisks() {
    if (geteuid() != 0)
        return "needs root: it attaches loop devices and mounts file systems";
    if (access("/dev/loop-control", R_OK | W_OK) != 0)
        return "no loop devices here (/dev/loop-control: " + std::string(std::strerror(errno)) +
               ")";
    if (Mkfs().empty())
        return "mkfs.ext4 is not installed (Debian's e2fsprogs)";
    return "";
}

class LoopDisk {
  public:
    // A new 16 MiB image at `image`, with an ext4 file system of the UUID, to be mounted at the
    // folder `mountPoint`, which exists. Why() says what failed.
    LoopDisk(std::string image, std::string mountPoint, const std::string &uuid)
        : image_(std::move(image)), mountPoint_(std::move(mountPoint)) {
        const int fd = open(image_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || ftruncate(fd, 16 << 20) != 0) {
            why_ = "the image " + image_ + " could not be made: " + std::strerror(errno);
        } else {
            why_ = MakeFileSystem(image_, uuid);
        }
        if (fd >= 0)
            close(fd);
    }
    ~LoopDisk() {
        Unmount();
        // The devices clear themselves once nothing holds them (they were attached so).
        for (const Device &device : devices_)
            close(device.fd);
    }
    LoopDisk(const LoopDisk &) = delete;
    LoopDisk &operator=(const LoopDisk &) = delete;

    const std::string &Why() const { return why_; }

    // Attaches the image to a loop device of its own, which stays attached while the disk
    // lasts, so that each such device has another number, and mounts it, at `mountPoint` (a
    // folder that exists) when one is given; "" or why not.
    std::string MountOnNewDevice(const std::string &mountPoint = "") {
        if (!mountPoint.empty() && !mounted_)
            mountPoint_ = mountPoint;
        std::string why = Attach();
        return why.empty() ? Mount() : why;
    }
    // Unmounts the disk, leaving its devices attached; "" or why not.
    std::string Unmount() {
        if (!mounted_)
            return "";
        if (umount2(mountPoint_.c_str(), 0) != 0 && umount2(mountPoint_.c_str(), MNT_DETACH) != 0)
            return "unmounting " + mountPoint_ + " failed: " + std::strerror(errno);
        mounted_ = false;
        return "";
    }
    // An ext4 file system of another UUID made anew on the device last mounted, which is then
    // mounted again; "" or why not.
    std::string MakeAnew(const std::string &uuid) {
        if (devices_.empty())
            return "no device to make a file system on";
        std::string why = Unmount();
        if (why.empty())
            why = MakeFileSystem(devices_.back().path, uuid);
        return why.empty() ? Mount() : why;
    }

  private:
    struct Device {
        int fd;
        std::string path;
    };

    static std::string MakeFileSystem(const std::string &target, const std::string &uuid) {
        const std::string command = Mkfs() + " -q -F -U " + uuid +
                                    " -E hash_seed=" + kLoopDiskHashSeed + " '" + target +
                                    "' </dev/null 2>&1";
        FILE *pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return "mkfs.ext4 could not be started: " + std::string(std::strerror(errno));
        std::string output;
        std::array<char, 512> buffer{};
        for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            output.append(buffer.data(), n);
        const int status = pclose(pipe);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return command + " failed: " + output;
        return "";
    }

    std::string Attach() {
        const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0)
            return "/dev/loop-control cannot be opened: " + std::string(std::strerror(errno));
        const int image = open(image_.c_str(), O_RDWR | O_CLOEXEC);
        if (image < 0) {
            const int error = errno;
            close(control);
            return "the image " + image_ + " cannot be opened: " + std::strerror(error);
        }
        std::string why = "no loop device was free";
        // Another process may take the free device first: then the next free one is asked for.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const int number = ioctl(control, LOOP_CTL_GET_FREE);
            if (number < 0) {
                why = "no free loop device: " + std::string(std::strerror(errno));
                break;
            }
            const std::string path = "/dev/loop" + std::to_string(number);
            const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) {
                why = path + " cannot be opened: " + std::strerror(errno);
                break;
            }
            // Cleared by the system when the last holder lets go, even if the test dies.
            loop_config config{};
            config.fd = static_cast<std::uint32_t>(image);
            config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
            if (ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
                devices_.push_back({fd, path});
                why.clear();
                break;
            }
            const int error = errno;
            close(fd);
            why = path + " could not be attached: " + std::strerror(error);
            if (error != EBUSY)
                break;
        }
        close(control);
        close(image);
        return why;
    }

    std::string Mount() {
        if (mount(devices_.back().path.c_str(), mountPoint_.c_str(), "ext4",
                  MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            return "mounting " + devices_.back().path + " at " + mountPoint_ +
                   " failed: " + std::strerror(errno);
        mounted_ = true;
        return "";
    }

    std::string image_;
    std::string mountPoint_;
    std::string why_;
    std::vector<Device> devices_;
    bool mounted_ = false;
};
