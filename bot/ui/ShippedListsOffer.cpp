#include "bot/ui/ShippedListsOffer.h"

#include "bot/app/Bot.h"
#include "bot/core/BotError.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/ShippedLists.h"
#include "bot/core/TextFiles.h"
#include "bot/ui/BadwordPage.h"
#include "bot/ui/PageLayout.h"

namespace quorvane {

void OfferShippedLists(BadwordPage& page, Bot& bot, std::string programFolder,
                       std::function<void(const StatusText&)> display) {
    QObject::connect(
        page.cmdShippedLists, &QPushButton::clicked, &page, [&page, &bot, programFolder, display] {
            const std::string folder = ShippedListsFolder(programFolder);
            if (folder.empty()) {
                display("> The shipped lists are not installed beside the program");
                return;
            }
            try {
                StarterLists lists = ReadStarterLists(folder, bot.codePage);
                std::string joined;
                for (const std::string& language : lists.languages) {
                    joined += (joined.empty() ? "" : ", ") + language;
                }
                QString box = FromBytes(lists.badWords, bot.codePage);
                box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                page.txtBadwords->setPlainText(box.trimmed());
                display("Shipped bad words put in the list (" + joined + "); Apply saves them");
                // The bad words reach their file with Apply, as every edit of the page does.
                lists.badWords.clear();
                const std::string allowFile =
                    bot.settings.GetSetting(key::chat_swearbot_allowfile.name,
                                            FixTrailingSlash(bot.programFolder()) +
                                                key::chat_swearbot_allowfile.defaultValue);
                if (!WriteStarterLists(lists, {}, allowFile).empty()) {
                    display(StatusText("Shipped allowed words written to ") +
                            StatusText::FromSystem(allowFile));
                }
            } catch (const BotError& error) {
                display("> The shipped lists could not be read (" + std::to_string(error.number()) +
                        "): " + error.description());
            }
        });
}

}  // namespace quorvane
