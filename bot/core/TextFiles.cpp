#include "bot/core/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <filesystem>
#endif

#include "bot/core/BotError.h"

namespace quorvane {
namespace {

QString ToQtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

struct CloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opened with the C library rather than QFile: its failure leaves the system's reason in errno on
// every platform (on Windows the C runtime turns the system's error codes into errno values),
// where QFile only says that opening failed.
std::unique_ptr<std::FILE, CloseFile> OpenForReading(const std::string& path) {
#ifdef _WIN32
    // The path's bytes are in the system's code page, as QFile::decodeName takes them.
    return std::unique_ptr<std::FILE, CloseFile>(
        _wfopen(std::filesystem::path(path).c_str(), L"rb"));
#else
    return std::unique_ptr<std::FILE, CloseFile>(std::fopen(path.c_str(), "rb"));
#endif
}

// The failure the C library has just reported.
BotError LastFileError() {
    return BotError::FromFileError(
        std::error_code(errno != 0 ? errno : EIO, std::generic_category()));
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
    std::string bytes = ReadFileBytes(path);
    bytes.erase(0, bytes.size() - WithoutByteOrderMark(bytes).size());
    return bytes;
}

std::string ReadFileBytes(const std::string& path) {
    if (path.empty() || QFileInfo(ToQtPath(path)).isDir()) {
        throw BotError::FileNotFound();
    }
    errno = 0;
    const auto file = OpenForReading(path);
    if (!file) {
        throw LastFileError();
    }
    std::string bytes;
    char buffer[64 * 1024];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
    }
    if (std::ferror(file.get())) {
        throw LastFileError();
    }
    return bytes;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (text.substr(0, kMark.size()) == kMark) {
        text.remove_prefix(kMark.size());
    }
    return text;
}

std::size_t CountTextLines(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++lines;
        } else if (text[i] == '\r') {
            ++lines;
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        }
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') {
        ++lines;
    }
    return lines;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLineEnd(text[i])) {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

std::size_t CountLines(const std::string& path) {
    return CountTextLines(ReadWholeFile(path));
}

std::size_t CountFilledLines(std::string_view text) {
    std::size_t lines = 0;
    bool filled = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsLineEnd(text[i])) {
            lines += filled ? 1 : 0;
            filled = false;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (!IsBlank(text[i])) {
            filled = true;
        }
    }
    return lines + (filled ? 1 : 0);
}

std::string FixTrailingSlash(const std::string& folder) {
    const char separator = QDir::separator().toLatin1();
    if (!folder.empty() && folder.back() == separator) {
        return folder;
    }
    return folder + separator;
}

bool FileExists(const std::string& path) {
    return !path.empty() && QFileInfo::exists(ToQtPath(path));
}

namespace {

// The file's bytes as they are now, or nothing when it cannot be read.
std::optional<QByteArray> CurrentBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// Puts the old bytes back into a file that was rewritten in place and could not be finished. The
// old content's blocks were freed by the truncation, so it fits where the new one did not.
void RestoreInPlace(const QString& path, const QByteArray& old) {
    if (CurrentBytes(path) == old) {
        return;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        (void)file.write(old);
        (void)file.resize(old.size());
    }
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& bytes, bool ownerOnly) {
    const QString qtPath = ToQtPath(path);
    QSaveFile file(qtPath);
    // A folder the bot may not write to, holding a settings file it may, still lets it save: the
    // file is then rewritten in place. Qt takes this path only when creating the temporary file is
    // refused, so everywhere else the replace stays atomic.
    file.setDirectWriteFallback(true);
    const auto fail = [&path](const QString& reason) {
        return BotError::WriteFailed(path, reason.toLocal8Bit().toStdString());
    };
    // Kept to be put back should the write fail on a file rewritten in place.
    const std::optional<QByteArray> old = CurrentBytes(qtPath);
    // Unbuffered, so that a full disk fails the write itself, not a flush that commit() ignores.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw fail(file.errorString());
    }
    // Set on the temporary file before it takes the file's place (or, rewritten in place, on the
    // file before its new content goes in), so the content is never readable by others, not even
    // for a moment.
    if (ownerOnly) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const auto size = static_cast<qint64>(bytes.size());
    qint64 written = 0;
    while (written < size) {
        const qint64 got = file.write(bytes.data() + written, size - written);
        if (got <= 0) {
            break;
        }
        written += got;
    }
    if (written != size) {
        const QString reason = file.errorString();
        file.cancelWriting();
        if (old) {
            RestoreInPlace(qtPath, *old);
        }
        throw fail(reason);
    }
    if (!file.commit()) {
        const QString reason = file.errorString();
        if (old) {
            RestoreInPlace(qtPath, *old);
        }
        throw fail(reason);
    }
}

}  // namespace quorvane
