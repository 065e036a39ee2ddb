/*
 * Writes the action journal one line per Append call. Each call opens the file anew through
 * AppendFile and reads its size; past the limit, it closes the file, rotates the numbered copies
 * and reopens. It then appends one whole tab-separated line built by JournalLine. AppendFile has a
 * Qt implementation on Windows and a POSIX one elsewhere, and both flag a path that is no regular
 * file. A failure reaches display_ once until a later success re-arms the report, and a
 * non-regular path switches the journal off through notAFile_. ReadJournalLine splits a line back
 * into its five fields and undoes the backslash escapes in name and why.
 */
#include "bot/core/ActionJournal.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "bot/core/EscapedText.h"

#ifdef _WIN32
#include <QFile>
#include <QFileInfo>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace quorvane {
namespace {

// After a failed rotation, Append waits this long before it tries again, so a file that cannot be
// renamed is not retried on every line.
constexpr auto kRotationRetry = std::chrono::minutes(1);

// The journal's file, opened for appending one line: a regular file only, opened without waiting
// on anything (a FIFO without a reader would otherwise hold the bot in open until one came).
class AppendFile {
  public:
    explicit AppendFile(const std::string& path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    bool open() const { return open_; }
    // The path names something that is not a regular file (a FIFO, a device, a folder).
    bool notRegular() const { return notRegular_; }
    std::int64_t size() const { return size_; }
    // The system's words for the last failure.
    const std::string& error() const { return error_; }

    // Appends the bytes whole; when that fails part-way, the file is cut back to its size before,
    // so no piece of a line stays to be glued to the next.
    bool AppendWhole(const std::string& bytes);

  private:
    bool open_ = false;
    bool notRegular_ = false;
    // The file's length when it was opened. Append compares it with the rotation size, and
    // AppendWhole cuts the file back to it after a partial write.
    std::int64_t size_ = 0;
    std::string error_;
#ifdef _WIN32
    QFile file_;
#else
    int fd_ = -1;
#endif
};

#ifdef _WIN32
AppendFile::AppendFile(const std::string& path)
    : file_(QFile::decodeName(QByteArray::fromStdString(path))) {
    // On Windows the type is checked by path before opening: an existing folder or device is
    // flagged without being opened, and a missing path is created by open.
    const QFileInfo info(file_.fileName());
    if (info.exists() && !info.isFile()) {
        notRegular_ = true;
        error_ = "not a regular file";
        return;
    }
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error_ = file_.errorString().toLocal8Bit().toStdString();
        return;
    }
    // Owner read and write only, set on every open, so an existing file's permissions are narrowed
    // too.
    file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    open_ = true;
    size_ = file_.size();
}

AppendFile::~AppendFile() = default;

bool AppendFile::AppendWhole(const std::string& bytes) {
    const auto length = static_cast<qint64>(bytes.size());
    // The file is opened unbuffered and then flushed, so a true result means every byte has been
    // handed to the system.
    if (file_.write(bytes.data(), length) == length && file_.flush()) {
        return true;
    }
    error_ = file_.errorString().toLocal8Bit().toStdString();
    // Cuts the file back to its length at open, which removes any part of the line that got in.
    file_.resize(size_);
    return false;
}
#else
AppendFile::AppendFile(const std::string& path) {
    // Owner-only from its creation; O_NONBLOCK keeps open from waiting on a FIFO.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                 0600);
    if (fd_ < 0) {
        // errno is read at once, before another call can change it.
        error_ = std::strerror(errno);
        // A FIFO or socket without a reader, a folder; anything else that is no file fails below.
        notRegular_ = errno == ENXIO || errno == EISDIR;
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        error_ = std::strerror(errno);
        return;
    }
    // The type is checked on the open descriptor, so it is the type of the file that is actually
    // written. A FIFO with a reader, or a device, gets this far.
    if (!S_ISREG(info.st_mode)) {
        notRegular_ = true;
        error_ = "not a regular file";
        return;
    }
    open_ = true;
    size_ = static_cast<std::int64_t>(info.st_size);
}

AppendFile::~AppendFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool AppendFile::AppendWhole(const std::string& bytes) {
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from the first byte not yet
    // written.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
        // A signal interrupted the call, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero return counts as a failure; otherwise the loop would never end.
        if (n <= 0) {
            error_ = n < 0 ? std::strerror(errno) : "nothing could be written";
            // The file is cut back only when some bytes got in. A failure to cut is added to the
            // reason.
            if (written > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
                error_ += std::string("; the piece written could not be removed: ") +
                          std::strerror(errno);
            }
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}
#endif

// With number 2, "actions.log" becomes "actions.log.2". The number is added to the whole name
// rather than replacing the extension.
std::filesystem::path NumberedPath(const std::filesystem::path& path, int number) {
    std::filesystem::path numbered = path;
    numbered += "." + std::to_string(number);
    return numbered;
}

}  // namespace

const char* ActionKindText(ActionKind kind) {
    switch (kind) {
        case ActionKind::Warned:
            return "warned";
        case ActionKind::Kicked:
            return "kicked";
        case ActionKind::KickedThroughPunkBuster:
            return "kicked through PunkBuster";
        case ActionKind::KickedForBadName:
            return "kicked for a bad name";
        case ActionKind::Greeted:
            return "greeted";
        case ActionKind::AnsweredCommand:
            return "answered a command";
        case ActionKind::DroppedSlotChangedHands:
            return "dropped because the slot changed hands";
        case ActionKind::CoreStarted:
            return "core started";
        case ActionKind::CoreStartFailed:
            return "core start failed";
        case ActionKind::CoreStopped:
            return "core stopped";
        case ActionKind::AdminCommand:
            return "admin command";
        case ActionKind::Reported:
            return "reported";
        case ActionKind::Web:
            return "web";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "?";
}

std::string JournalLine(const JournalEntry& entry, const QDateTime& time) {
    // With the offset written out, lines from either side of a change to summer time still sort.
    const QDateTime withOffset = time.toOffsetFromUtc(time.offsetFromUtc());
    return withOffset.toString(Qt::ISODate).toStdString() + '\t' + ActionKindText(entry.kind) +
           '\t' + (entry.slot < 0 ? std::string() : std::to_string(entry.slot)) + '\t' +
           EscapeField(entry.name) + '\t' + EscapeField(entry.why);
}

namespace {

// The escapes \t, \n and \r become tab, line feed and carriage return. Any other escaped character
// stands for itself, so a doubled backslash gives one. A backslash at the very end is kept.
std::string UnescapeJournalField(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        switch (field[++i]) {
            case 't':
                text += '\t';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            default:
                text += field[i];
        }
    }
    return text;
}

}  // namespace

std::optional<JournalRecord> ReadJournalLine(std::string_view line) {
    // Drops the carriage return left when the file was read with CRLF line ends.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    std::string_view fields[5];
    // The first four fields each end at a tab; the fifth takes the rest and must hold no tab.
    // "t\tkicked\t3\tname\twhy" gives five fields, while a line with three or five tabs gives
    // nothing.
    for (int i = 0; i < 4; ++i) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return std::nullopt;
        }
        fields[i] = line.substr(0, tab);
        line.remove_prefix(tab + 1);
    }
    if (line.find('\t') != std::string_view::npos) {
        return std::nullopt;
    }
    fields[4] = line;
    // Only name and why are unescaped; time, kind and slot are returned as written.
    return JournalRecord{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                         UnescapeJournalField(fields[3]), UnescapeJournalField(fields[4])};
}

ActionJournal::ActionJournal(std::function<void(const StatusText&)> display)
    : display_(std::move(display)) {}

void ActionJournal::Append(const JournalEntry& entry, const QDateTime& time) {
    // Nothing is opened while the journal is off, has no path, or was found to be no regular file.
    if (!enabled_ || path_.empty() || notAFile_) {
        return;
    }
    auto file = std::make_unique<AppendFile>(path_);
    // The size is known only after a successful open. While nextRotation_ lies ahead, rotation is
    // skipped. With the default limit, a file of 10485760 bytes or more is rotated before this
    // line goes in.
    if (file->open() && file->size() >= rotationSize_ &&
        std::chrono::steady_clock::now() >= nextRotation_) {
        // The file is closed before the renames and reopened after them. When rotation worked, the
        // line starts a fresh file at the path.
        file.reset();
        const std::string reason = Rotate();
        if (reason.empty()) {
            // A successful rotation re-arms the rotation failure report.
            rotationFailureReported_ = false;
        } else {
            nextRotation_ = std::chrono::steady_clock::now() + kRotationRetry;
            if (!rotationFailureReported_) {
                rotationFailureReported_ = true;
                display_(
                    "> The action journal cannot be rotated: " + StatusText::FromSystem(path_) +
                    ": " + StatusText::FromSystem(reason) + "; it grows on in place");
            }
        }
        // After a failed rotation, this reopens the same file, and the line is appended to it.
        file = std::make_unique<AppendFile>(path_);
    }
    // Checked after a rotation too, because the path is opened a second time then.
    if (file->notRegular()) {
        notAFile_ = true;
        display_("> The action journal cannot be written: " + StatusText::FromSystem(path_) +
                 " is not a regular file; the journal is off until the next start");
        return;
    }
    // A failed open and a failed write both go to Failed, which reports once until a line is
    // written again.
    if (!file->open() || !file->AppendWhole(JournalLine(entry, time) + '\n')) {
        Failed(file->error());
        return;
    }
    failureReported_ = false;
}

std::string ActionJournal::Rotate() {
    namespace fs = std::filesystem;
    const fs::path path(path_);
    std::error_code error;
    // Removing .3 frees its name for .2. remove with an error_code sets no error when .3 does not
    // exist.
    fs::remove(NumberedPath(path, 3), error);
    // The oldest file moves first: .2 to .3, then .1 to .2, then the file itself (number 0) to .1.
    // The loop stops at the first real error, so no rename lands on a file that still holds older
    // lines.
    for (int number = 2; number >= 0 && !error; --number) {
        fs::rename(number == 0 ? path : NumberedPath(path, number), NumberedPath(path, number + 1),
                   error);
        // A missing numbered file is no error. With only .1 present, the move of .2 finds nothing,
        // and the other renames still run.
        if (error == std::errc::no_such_file_or_directory) {
            error.clear();
        }
    }
    return error ? error.message() : std::string();
}

void ActionJournal::Failed(const std::string& reason) {
    if (failureReported_) {
        return;
    }
    failureReported_ = true;
    display_("> The action journal cannot be written: " + StatusText::FromSystem(path_) + ": " +
             StatusText::FromSystem(reason));
}

}  // namespace quorvane
