#include "bot/core/ActionJournal.h"

#include <QFile>

namespace quorvane {
namespace {

QString NumberedPath(const QString& path, int number) {
    return path + QLatin1Char('.') + QString::number(number);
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
    return "?";
}

std::string EscapeJournalField(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string JournalLine(const JournalEntry& entry, const QDateTime& time) {
    // With the offset written out, lines from either side of a change to summer time still sort.
    const QDateTime withOffset = time.toOffsetFromUtc(time.offsetFromUtc());
    return withOffset.toString(Qt::ISODate).toStdString() + '\t' + ActionKindText(entry.kind) +
           '\t' + (entry.slot < 0 ? std::string() : std::to_string(entry.slot)) + '\t' +
           EscapeJournalField(entry.name) + '\t' + EscapeJournalField(entry.why);
}

namespace {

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
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    std::string_view fields[5];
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
    return JournalRecord{std::string(fields[0]), std::string(fields[1]), std::string(fields[2]),
                         UnescapeJournalField(fields[3]), UnescapeJournalField(fields[4])};
}

ActionJournal::ActionJournal(std::function<void(const StatusText&)> display)
    : display_(std::move(display)) {}

void ActionJournal::Append(const JournalEntry& entry, const QDateTime& time) {
    if (!enabled_ || path_.empty()) {
        return;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(path_));
    if (QFile::exists(path) && QFile(path).size() >= rotationSize_) {
        Rotate();
    }
    QFile file(path);
    const bool created = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Failed(file.errorString().toLocal8Bit().toStdString());
        return;
    }
    if (created) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const std::string line = JournalLine(entry, time) + '\n';
    if (file.write(line.data(), static_cast<qint64>(line.size())) !=
            static_cast<qint64>(line.size()) ||
        !file.flush()) {
        Failed(file.errorString().toLocal8Bit().toStdString());
        return;
    }
    failureReported_ = false;
}

void ActionJournal::Rotate() {
    const QString path = QFile::decodeName(QByteArray::fromStdString(path_));
    QFile::remove(NumberedPath(path, 3));
    QFile::rename(NumberedPath(path, 2), NumberedPath(path, 3));
    QFile::rename(NumberedPath(path, 1), NumberedPath(path, 2));
    // Should the rename fail, the journal goes on growing in place rather than losing lines.
    QFile::rename(path, NumberedPath(path, 1));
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
