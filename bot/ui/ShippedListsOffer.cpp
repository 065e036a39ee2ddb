/*
 * Wires the bad-word page's shipped-lists button. On a click it looks for the shipped lists beside
 * the program and reads them in the bot's code page. It then fills the bad-word box, and fills the
 * moderation page's allowed-words box only when that box is empty, reporting each step through
 * display. Nothing is written to disk here; the boxes change as typed edits would. A missing
 * folder is reported and changes nothing.
 */
#include "bot/ui/ShippedListsOffer.h"

#include "bot/app/Bot.h"
#include "bot/core/BotError.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/ShippedLists.h"
#include "bot/core/TextFiles.h"
#include "bot/ui/BadwordPage.h"
#include "bot/ui/ModerationPage.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

namespace {

// A list's bytes in the server's code page as a box shows them: one entry a line.
QString ForBox(const std::string& bytes, const CodePage& codePage) {
    QString box = FromBytes(bytes, codePage);
    // CR LF becomes LF so each entry is one line of the box; trimmed() then drops leading and
    // trailing whitespace, so a file ending in CR LF leaves no empty last line.
    box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return box.trimmed();
}

}  // namespace

void OfferShippedLists(BadwordPage& page, ModerationPage& moderation, Bot& bot,
                       std::string programFolder, std::function<void(const StatusText&)> display) {
    // The lambda holds references to page, moderation and bot, so those must outlive the
    // connection; programFolder and display are copied into it.
    QObject::connect(
        page.cmdShippedLists, &QPushButton::clicked, &page,
        [&page, &moderation, &bot, programFolder, display] {
            const std::string folder = ShippedListsFolder(programFolder);
            // An empty folder name means no shipped lists were found beside the program.
            if (folder.empty()) {
                display("> The shipped lists are not installed beside the program");
                return;
            }
            try {
                const StarterLists lists = ReadStarterLists(folder, bot.codePage);
                // The languages are joined with ", ": two languages A and B give "A, B".
                std::string joined;
                for (const std::string& language : lists.languages) {
                    joined += (joined.empty() ? "" : ", ") + language;
                }
                page.txtBadwords->setPlainText(ForBox(lists.badWords, bot.codePage));
                display("Shipped bad words put in the list (" + joined + "); Apply saves them");
                // The admin's own allowed words stay as they are.
                if (moderation.txtAllowedWords->toPlainText().trimmed().isEmpty() &&
                    !lists.allowWords.empty()) {
                    moderation.txtAllowedWords->setPlainText(
                        ForBox(lists.allowWords, bot.codePage));
                    display(
                        "Shipped allowed words put in the Moderation page's list; Apply saves "
                        "them");
                }
            } catch (const BotError& error) {
                // A BotError thrown while reading the lists is shown with its number and
                // description.
                display("> The shipped lists could not be read (" + std::to_string(error.number()) +
                        "): " + error.description());
            }
        });
}

}  // namespace quorvane
