// SPDX-License-Identifier: Apache-2.0
// A small tmpfs mounted on a test's folder (only root may mount it) to show what a full
// disk does; it is unmounted when the object goes.
#ifndef RTPLAN_TESTS_SUPPORT_SMALL_DISK_H
#define RTPLAN_TESTS_SUPPORT_SMALL_DISK_H

#include <sys/mount.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace rtplan::test_support {

class SmallDisk {
public:
    // Mounts a 64 KiB tmpfs on folder (which must exist) when the test runs as root.
    explicit SmallDisk(std::string folder) : folder_(std::move(folder)) {
        mounted_ =
            ::geteuid() == 0 && ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }

    // Fills the disk with a file "filler" until room bytes are left.
    void Fill(std::uintmax_t room = 0) const {
        const std::filesystem::path filler = std::filesystem::path(folder_) / "filler";
        {
            std::ofstream out(filler, std::ios::binary);
            const std::string page(4096, 'x');
            while (out.write(page.data(), static_cast<std::streamsize>(page.size()))) {
            }
        }
        if (room > 0)
            std::filesystem::resize_file(filler, std::filesystem::file_size(filler) - room);
    }

private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace rtplan::test_support

#endif  // RTPLAN_TESTS_SUPPORT_SMALL_DISK_H
