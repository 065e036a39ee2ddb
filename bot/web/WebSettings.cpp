/*
 * Serves the web page's settings as JSON and applies posted changes. Each request loads a fresh
 * SettingsDocument from the program folder. SettingsJson lists every key except the password hash,
 * each list file's text and the load warnings. ApplySettings sets each posted field after checking
 * it fits the bot's code page, then runs the whole-document check and saves; only then does it
 * write the journal line and call restart. Text is converted between UTF-8 on the page and the
 * bot's code page in both directions.
 */
#include "bot/web/WebSettings.h"

#include <QJsonArray>
#include <QJsonObject>

#include "bot/app/Bot.h"
#include "bot/core/SettingCheck.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsDocument.h"
#include "bot/web/WebResponses.h"

namespace quorvane {
namespace {

// Kept out of the page: what the password is checked against.
bool OnPage(const SettingKey& key) {
    // Compares addresses, not names, so only the web_password_hash object itself is kept off the
    // page.
    return &key != &key::web_password_hash;
}

const char* KindName(SettingKind kind) {
    switch (kind) {
        case SettingKind::Switch:
            return "switch";
        case SettingKind::Number:
            return "number";
        case SettingKind::Port:
            return "port";
        case SettingKind::FileInProgramFolder:
            return "file";
        case SettingKind::Text:
            // Text falls out of the switch, so it shares the "text" answer below with any value
            // not named here.
            break;
    }
    return "text";
}

QString Utf8(const Bot& bot, const std::string& bytes) {
    return QString::fromStdString(bot.codePage.ToUtf8(bytes));
}

QJsonArray ProblemsJson(const std::vector<SettingsProblem>& problems) {
    QJsonArray array;
    for (const SettingsProblem& problem : problems) {
        // A problem tied to a key is named by the key's name; otherwise it is named by its file,
        // for a list.
        array.append(QJsonObject{
            {QStringLiteral("field"), problem.key ? QString::fromLatin1(problem.key->name)
                                                  : QString::fromStdString(problem.file)},
            {QStringLiteral("message"), QString::fromStdString(problem.Text())},
        });
    }
    return array;
}

// Line ends as the bot writes its files.
std::string CrLf(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone "\n" gets a "\r" before it, and an existing "\r\n" is kept: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc". A "\r" on its own is left as it is.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            out += '\r';
        }
        out += text[i];
    }
    return out;
}

}  // namespace

WebResponse SettingsJson(Bot& bot) {
    SettingsDocument document(bot.programFolder());
    document.Load();
    QJsonArray keys;
    for (const SettingKey* key : kSettingKeys) {
        if (!OnPage(*key)) {
            continue;
        }
        keys.append(QJsonObject{
            {QStringLiteral("key"), QString::fromLatin1(key->name)},
            {QStringLiteral("label"),
             QString::fromLatin1(*key->label != '\0' ? key->label : key->name)},
            {QStringLiteral("page"),
             QString::fromLatin1(*key->page != '\0' ? key->page : "Further keys")},
            {QStringLiteral("help"), QString::fromLatin1(key->help)},
            {QStringLiteral("kind"), QString::fromLatin1(KindName(key->kind))},
            {QStringLiteral("masked"), key->masked},
            {QStringLiteral("value"), Utf8(bot, ShownSettingValue(*key, document.Value(*key)))},
        });
    }
    QJsonArray lists;
    for (const SettingsList list : kSettingsLists) {
        lists.append(QJsonObject{
            {QStringLiteral("file"), QString::fromStdString(document.ListFileName(list))},
            {QStringLiteral("readable"), document.ListReadable(list)},
            {QStringLiteral("text"), Utf8(bot, document.ListBytes(list))},
        });
    }
    return JsonResponse(QJsonDocument(QJsonObject{
        {QStringLiteral("keys"), keys},
        {QStringLiteral("lists"), lists},
        {QStringLiteral("warnings"), ProblemsJson(document.LoadWarnings())},
    }));
}

WebResponse ApplySettings(Bot& bot, const WebRequest& request,
                          const std::function<void(const std::string&)>& journal,
                          const std::function<void()>& restart) {
    SettingsDocument document(bot.programFolder());
    document.Load();
    std::string changed;
    // Fields are taken in posted order. The first bad one returns 422 at once, before anything is
    // saved.
    for (const auto& [name, value] : FormFields(request.body)) {
        if (name.startsWith(QLatin1String("key."))) {
            const std::string keyName = name.mid(4).toStdString();
            const SettingKey* key = FindSettingKey(keyName);
            // A field naming the password hash is refused like one naming no key, so the page
            // cannot set it.
            if (!key || !OnPage(*key)) {
                return JsonError(422, QString::fromStdString(UnknownKeyMessage(keyName)),
                                 name.mid(4));
            }
            const std::string utf8 = value.toStdString();
            const std::string what = SettingFieldText(*key, utf8);
            // The UTF-8 text must be representable in the bot's code page before it is converted
            // and stored.
            if (auto problem = CheckCodePageText(what, utf8, bot.codePage)) {
                return JsonError(422, QString::fromStdString(*problem), name.mid(4));
            }
            const StoredValue stored = StoredSettingValue(*key, bot.codePage.FromUtf8(utf8));
            if (!stored.problem.empty()) {
                return JsonError(422, QString::fromStdString(stored.problem), name.mid(4));
            }
            document.SetValue(*key, stored.value);
            // Each dirty key's name is added once, even when its field is posted twice.
            if (document.IsDirty(*key) && changed.find(key->name) == std::string::npos) {
                changed += std::string(changed.empty() ? "" : ", ") + key->name;
            }
        } else if (name.startsWith(QLatin1String("list."))) {
            for (const SettingsList list : kSettingsLists) {
                // A list field whose file name matches no list is ignored, as are fields with
                // neither prefix.
                if (name.mid(5).toStdString() != document.ListFileName(list)) {
                    continue;
                }
                const std::string utf8 = value.toStdString();
                if (auto problem =
                        CheckCodePageText(document.ListFileName(list), utf8, bot.codePage)) {
                    // Here the error names the whole field "list.FILE", while key errors name only
                    // the key.
                    return JsonError(422, QString::fromStdString(*problem), name);
                }
                // List text goes to the code page and gets CRLF line ends before it is stored.
                document.SetListBytes(list, CrLf(bot.codePage.FromUtf8(utf8)));
                if (document.IsDirty(list)) {
                    changed += (changed.empty() ? "" : ", ") + document.ListFileName(list);
                }
            }
        }
    }
    // The check runs only after every field is set. The first problem gives the error and the
    // field, and the field is empty when that problem belongs to a list file.
    const std::vector<SettingsProblem> problems = document.CheckAll();
    if (!problems.empty()) {
        return JsonResponse(
            QJsonDocument(QJsonObject{
                {QStringLiteral("error"), QString::fromStdString(problems.front().Text())},
                {QStringLiteral("field"), problems.front().key
                                              ? QString::fromLatin1(problems.front().key->name)
                                              : QString()},
                {QStringLiteral("problems"), ProblemsJson(problems)},
            }),
            422);
    }
    // A failed save answers 409. Its message is "Nothing was saved" when the save reports no
    // problem.
    const SettingsDocument::SaveResult saved = document.Save();
    if (!saved.ok()) {
        return JsonResponse(
            QJsonDocument(QJsonObject{
                {QStringLiteral("error"),
                 QString::fromStdString(saved.problems.empty() ? "Nothing was saved"
                                                               : saved.problems.front().Text())},
                {QStringLiteral("problems"), ProblemsJson(saved.problems)},
            }),
            409);
    }
    // The journal line and restart happen only after a successful save, journal first.
    journal("applied the settings" +
            (changed.empty() ? std::string(" unchanged") : ", changed: " + changed));
    restart();
    return JsonResponse(QJsonDocument(QJsonObject{
        {QStringLiteral("applied"), true},
        {QStringLiteral("changed"), QString::fromStdString(changed)},
    }));
}

}  // namespace quorvane
