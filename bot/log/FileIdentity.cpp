/*
 * Asks the file system once for a path's device number, file number and size: CreateFileW with
 * GetFileInformationByHandle on Windows, stat elsewhere. IdentityOf keeps only the identity from
 * that answer. Failures are carried in the error code rather than thrown, and any error leaves the
 * size at zero.
 */
#include "bot/log/FileIdentity.h"

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include <cerrno>
#endif

namespace quorvane {

FileStatus StatusOf(const std::string& path) {
    FileStatus status;
#ifdef _WIN32
    // Opened for no access at all, sharing everything, so the server's writes are never disturbed.
    const std::filesystem::path native(path);
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder as well, so a folder is recognised
    // by its attributes below instead of failing to open.
    HANDLE handle =
        CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        status.error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return status;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info)) {
        status.identity.device = info.dwVolumeSerialNumber;
        // The 64-bit file index is joined from its two halves; for example, high 1 and low 2 give
        // 0x100000002.
        status.identity.file =
            (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        status.identity.known = true;
        status.size = static_cast<std::int64_t>(
            (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            status.error = std::make_error_code(std::errc::is_a_directory);
        }
    } else {
        status.error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
    }
    CloseHandle(handle);
#else
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        status.error = std::error_code(errno, std::generic_category());
        return status;
    }
    status.identity.device = static_cast<std::uint64_t>(info.st_dev);
    status.identity.file = static_cast<std::uint64_t>(info.st_ino);
    status.identity.known = true;
    status.size = static_cast<std::int64_t>(info.st_size);
    // A size is only a file's: a folder or a device at the path is refused as the library does.
    if (S_ISDIR(info.st_mode)) {
        status.error = std::make_error_code(std::errc::is_a_directory);
    } else if (!S_ISREG(info.st_mode)) {
        status.error = std::make_error_code(std::errc::not_supported);
    }
#endif
    // A folder or device still reports identity.known as true; only the size is dropped.
    if (status.error) {
        status.size = 0;
    }
    return status;
}

FileIdentity IdentityOf(const std::string& path) {
    return StatusOf(path).identity;
}

}  // namespace quorvane
