/*
 * Answers the web page's player and ban routes from the bot's records and ban book. The two reads
 * build JSON arrays, with text turned from the server's code page to UTF-8 and times as ISO
 * strings. The two changes take form fields, act on the book as the "web page" giver, flush the
 * records when they are open and hand one line to the caller's journal.
 */
#include "bot/web/WebRecords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include "bot/app/Bot.h"
#include "bot/features/BanDuration.h"
#include "bot/rcon/MessageVariables.h"
#include "bot/web/WebResponses.h"

namespace quorvane {
namespace {

// Caps on one answer: players per search, and penalties per player.
constexpr std::size_t kMostPlayers = 50;
constexpr std::size_t kMostPenalties = 20;
// Who acts on the page, in the records.
const PenaltyGiver kWebPage{"web page", ""};

QString Utf8(const Bot& bot, const std::string& bytes) {
    return QString::fromStdString(bot.codePage.ToUtf8(bytes));
}

// Whole seconds only; any fraction of a second is dropped before formatting.
QString TimeText(RecordTime time) {
    return QDateTime::fromSecsSinceEpoch(
               std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count())
        .toString(Qt::ISODate);
}

// A ban or penalty without an end comes out as JSON null.
QJsonValue UntilJson(const std::optional<RecordTime>& until) {
    return until ? QJsonValue(TimeText(*until)) : QJsonValue();
}

WebResponse RecordsOff() {
    return JsonError(503, QStringLiteral("The player records are off: records_enabled, or the "
                                         "core has not started"));
}

}  // namespace

WebResponse RecordsJson(Bot& bot, const WebRequest& request) {
    if (!bot.records.IsOpen()) {
        return RecordsOff();
    }
    // The search text goes back from UTF-8 to the code page, loses its colour codes and is lowered
    // before it is compared.
    const std::string part = bot.codePage.ToLower(StripColourCodes(bot.codePage.FromUtf8(
        request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).toStdString())));
    // A search that is empty, or held only colour codes, lists players through Players(0,
    // kMostPlayers) instead of FindPlayers.
    const std::vector<PlayerRecord> found = part.empty()
                                                ? bot.records.Players(0, kMostPlayers)
                                                : bot.records.FindPlayers(part, kMostPlayers);
    QJsonArray players;
    for (const PlayerRecord& record : found) {
        QJsonArray names;
        // Names, addresses and penalties are each read by the record's key, so every listed player
        // costs three more reads.
        for (const NameUse& use : bot.records.Names(record.key)) {
            names.append(Utf8(bot, use.name));
        }
        QJsonArray addresses;
        for (const AddressUse& use : bot.records.Addresses(record.key)) {
            addresses.append(QString::fromStdString(use.address));
        }
        QJsonArray penalties;
        for (const Penalty& penalty : bot.records.Penalties(record.key, kMostPenalties)) {
            penalties.append(QJsonObject{
                {QStringLiteral("kind"), QString::fromLatin1(PenaltyKindText(penalty.kind))},
                {QStringLiteral("at"), TimeText(penalty.at)},
                {QStringLiteral("until"), UntilJson(penalty.until)},
                {QStringLiteral("by"),
                 penalty.by.IsBot() ? QStringLiteral("the bot") : Utf8(bot, penalty.by.name)},
                {QStringLiteral("reason"), Utf8(bot, penalty.reason)},
            });
        }
        players.append(QJsonObject{
            {QStringLiteral("name"), Utf8(bot, record.name)},
            {QStringLiteral("guid"), QString::fromStdString(record.guid)},
            {QStringLiteral("firstSeen"), TimeText(record.firstSeen)},
            {QStringLiteral("lastSeen"), TimeText(record.lastSeen)},
            {QStringLiteral("names"), names},
            {QStringLiteral("addresses"), addresses},
            {QStringLiteral("penalties"), penalties},
        });
    }
    return JsonResponse(QJsonDocument(players));
}

WebResponse BansJson(Bot& bot) {
    QJsonArray bans;
    for (const RunningBan& ban : bot.badWords.Book().Running(std::chrono::system_clock::now())) {
        bans.append(QJsonObject{
            {QStringLiteral("id"), static_cast<qint64>(ban.id)},
            {QStringLiteral("name"), Utf8(bot, ban.name)},
            {QStringLiteral("reason"), Utf8(bot, ban.reason)},
            {QStringLiteral("until"), UntilJson(ban.until)},
            {QStringLiteral("by"),
             ban.by.IsBot() ? QStringLiteral("the bot") : Utf8(bot, ban.by.name)},
        });
    }
    return JsonResponse(QJsonDocument(bans));
}

WebResponse LiftBan(Bot& bot, const WebRequest& request,
                    const std::function<void(const std::string&)>& journal) {
    bool number = false;
    const qint64 id = FormField(request.body, QStringLiteral("id")).toLongLong(&number);
    const RecordTime now = std::chrono::system_clock::now();
    BanBook& book = bot.badWords.Book();
    for (const RunningBan& ban : book.Running(now)) {
        // An id that is not a number leaves number false, so no ban matches and the answer is the
        // 404 below.
        if (number && ban.id == id) {
            // When Lift refuses, the loop stops and the same 404 goes out as for an unknown id.
            if (!book.Lift(ban, kWebPage, now)) {
                break;
            }
            // Flushed before answering, so the lift is in the records when the page hears of it.
            if (bot.records.IsOpen()) {
                bot.records.Flush();
            }
            journal("lifted the ban of " + bot.codePage.ToUtf8(ban.name));
            return JsonResponse(QJsonDocument(QJsonObject{{QStringLiteral("lifted"), id}}));
        }
    }
    return JsonError(404, QStringLiteral("No such ban runs (any more)"), QStringLiteral("id"));
}

WebResponse AddBan(Bot& bot, const WebRequest& request,
                   const std::function<void(const std::string&)>& journal) {
    const std::string name =
        bot.codePage.FromUtf8(FormField(request.body, QStringLiteral("name")).toStdString());
    const std::string guid =
        FormField(request.body, QStringLiteral("guid")).trimmed().toStdString();
    const QString durationText = FormField(request.body, QStringLiteral("duration")).trimmed();
    const std::string reason =
        bot.codePage.FromUtf8(FormField(request.body, QStringLiteral("reason")).toStdString());
    // Colour codes alone do not count as a name; with no guid either, the request is refused with
    // 422 naming the "name" field.
    if (StripColourCodes(name).empty() && guid.empty()) {
        return JsonError(422, QStringLiteral("Name: give the player's name or guid"),
                         QStringLiteral("name"));
    }
    std::optional<std::chrono::seconds> length;
    // An empty duration keeps length and until empty, so the ban is added without an end and
    // journalled "for good".
    if (!durationText.isEmpty()) {
        length = ParseBanDuration(durationText.toStdString());
        if (!length) {
            return JsonError(422,
                             QStringLiteral("Duration: \"%1\" is no duration (30m, 2h, 7d; empty "
                                            "for good)")
                                 .arg(durationText),
                             QStringLiteral("duration"));
        }
    }
    const RecordTime now = std::chrono::system_clock::now();
    std::optional<RecordTime> until;
    if (length) {
        // For example "30m", read as 1800 seconds, gives until = now + 1800 s.
        until = now + *length;
    }
    const std::string why = reason.empty() ? "Banned on the web page" : reason;
    // The book gets the name as given and, as a second argument, its lowered form without colour
    // codes.
    bot.badWords.Book().Add(PlayerRef(-1, name, guid), bot.codePage.ToLower(StripColourCodes(name)),
                            until, why, kWebPage, now);
    if (bot.records.IsOpen()) {
        bot.records.Flush();
    }
    // A name "Bob" with no guid, no duration and no reason is journalled as "banned Bob for good:
    // Banned on the web page".
    journal("banned " + bot.codePage.ToUtf8(name) + (guid.empty() ? "" : " (guid " + guid + ")") +
            (length ? " for " + BanDurationText(*length) : std::string(" for good")) + ": " +
            bot.codePage.ToUtf8(why));
    return JsonResponse(QJsonDocument(QJsonObject{{QStringLiteral("banned"), true}}));
}

}  // namespace quorvane
