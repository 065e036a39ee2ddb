/*
 * Fills a LoadedSettings from the settings store through local readers. Text keys are taken as
 * stored, with a default that file keys place in the program folder. Numbers, switches and the
 * port go through a conversion that either fails with a hint naming the key or falls back to the
 * key's default. Each field is assigned as soon as its key is read. ListFileOrDefault resolves a
 * list file's path the same way the file defaults do.
 */
#include "bot/core/LoadedSettings.h"

#include "bot/core/BotError.h"
#include "bot/core/Conversions.h"
#include "bot/core/SettingCheck.h"
#include "bot/core/SettingKeys.h"
#include "bot/core/SettingsStore.h"

namespace quorvane {

void LoadSettings(const SettingsStore& store, const std::string& programFolder,
                  const std::function<void(int)>& setLogInterval, LoadedSettings& loaded,
                  bool badValueGivesDefault) {
    // A FileInProgramFolder default is appended to programFolder; a default of any other kind is
    // used as written.
    const auto defaultText = [&programFolder](const SettingKey& key) {
        return key.kind == SettingKind::FileInProgramFolder ? programFolder + key.defaultValue
                                                            : std::string(key.defaultValue);
    };
    // Text keys pass through no conversion, so none of them takes the badValueGivesDefault
    // fallback.
    const auto text = [&store, &defaultText](const SettingKey& key) {
        return store.GetSetting(key.name, defaultText(key));
    };
    // The key's value converted; the default's value instead where asked and it does not convert.
    const auto converted = [&store, badValueGivesDefault](auto convert, const SettingKey& key) {
        try {
            // convert is ToWholeNumber16, ToSwitch or ToPortNumber; only a BotError from it is
            // caught here.
            return convert(store.Get(key));
        } catch (const BotError& error) {
            if (!badValueGivesDefault) {
                // The admin learns which key holds what: "settings.txt: Server port
                // (cod_serverport) "abc" is not a whole number from 1 to 65535".
                throw error.WithHint(
                    "settings.txt: " +
                    CheckSettingValue(key, store.Get(key)).value_or(std::string(key.name)));
            }
            // The default's own conversion runs outside the try, so a default that did not convert
            // would leave this lambda as the error.
            return convert(key.defaultValue);
        }
    };
    // Every number key goes through ToWholeNumber16, whether its field is 16 or 32 bits wide.
    const auto number = [&converted](const SettingKey& key) {
        return converted(ToWholeNumber16, key);
    };
    const auto on = [&converted](const SettingKey& key) { return converted(ToSwitch, key); };

    // The log interval is read first and handed over at once, so the master timer takes it even
    // when a later key stops the load.
    setLogInterval(number(key::log_interval));
    loaded.cod_logfile = text(key::cod_logfile);
    loaded.cod_serverip = text(key::cod_serverip);
    // The port is the one key converted by ToPortNumber.
    loaded.cod_serverport = converted(ToPortNumber, key::cod_serverport);
    loaded.cod_rconpassword = text(key::cod_rconpassword);
    loaded.chat_global_prefix = text(key::chat_global_prefix);
    loaded.chat_usetell = on(key::chat_usetell);
    loaded.chat_welcomeplayers = on(key::chat_welcomeplayers);
    loaded.chat_command_min_delay = number(key::chat_command_min_delay);
    loaded.chat_ads_enabled = on(key::chat_ads_enabled);
    loaded.chat_ads_useprefix = on(key::chat_ads_useprefix);
    loaded.chat_ads_randomorder = on(key::chat_ads_randomorder);
    loaded.chat_ads_interval = number(key::chat_ads_interval);
    loaded.chat_ads_adsfile = text(key::chat_ads_adsfile);
    loaded.chat_swearbot_enabled = on(key::chat_swearbot_enabled);
    loaded.chat_swearbot_badwordfile = text(key::chat_swearbot_badwordfile);
    loaded.chat_swearbot_dontkickprivslots = on(key::chat_swearbot_dontkickprivslots);
    loaded.chat_swearbot_kickforbadnames = on(key::chat_swearbot_kickforbadnames);
    loaded.chat_swearbot_method = number(key::chat_swearbot_method);
    loaded.chat_swearbot_message = text(key::chat_swearbot_message);
    loaded.chat_swearbot_wholewords = on(key::chat_swearbot_wholewords);
    loaded.chat_swearbot_normalise = on(key::chat_swearbot_normalise);
    loaded.chat_swearbot_allowfile = text(key::chat_swearbot_allowfile);
    loaded.chat_swearbot_kickafter = number(key::chat_swearbot_kickafter);
    loaded.chat_swearbot_forgetafter = number(key::chat_swearbot_forgetafter);
    loaded.chat_swearbot_banminutes = number(key::chat_swearbot_banminutes);
    loaded.chat_customcommandsfile = text(key::chat_customcommandsfile);
    loaded.chat_customcommands_enabled = on(key::chat_customcommands_enabled);
    loaded.chat_startup_msg = on(key::chat_startup_msg);
    loaded.game_pb = on(key::game_pb);
    loaded.game_pb_kicklength = number(key::game_pb_kicklength);
    loaded.cod_codepage = text(key::cod_codepage);
    loaded.journal_enabled = on(key::journal_enabled);
    loaded.notify_webhook_url = text(key::notify_webhook_url);
    loaded.notify_warnings = on(key::notify_warnings);
    loaded.game_autologsetup = on(key::game_autologsetup);
    loaded.records_enabled = on(key::records_enabled);
    loaded.records_file = text(key::records_file);
    loaded.admin_enabled = on(key::admin_enabled);
    loaded.admin_file = text(key::admin_file);
    loaded.admin_level_help = number(key::admin_level_help);
    loaded.admin_level_list = number(key::admin_level_list);
    loaded.admin_level_warn = number(key::admin_level_warn);
    loaded.admin_level_kick = number(key::admin_level_kick);
    loaded.admin_level_tempban = number(key::admin_level_tempban);
    loaded.admin_level_ban = number(key::admin_level_ban);
    loaded.admin_level_unban = number(key::admin_level_unban);
    loaded.admin_level_find = number(key::admin_level_find);
    loaded.admin_level_aliases = number(key::admin_level_aliases);
    loaded.admin_level_seen = number(key::admin_level_seen);
    loaded.admin_level_say = number(key::admin_level_say);
    loaded.admin_level_map = number(key::admin_level_map);
    loaded.admin_level_maprestart = number(key::admin_level_maprestart);
    loaded.admin_level_stats = number(key::admin_level_stats);
    loaded.admin_level_top = number(key::admin_level_top);
    loaded.admin_level_report = number(key::admin_level_report);
}

std::string ListFileOrDefault(const std::string& loadedPath, const std::string& programFolder,
                              const SettingKey& fileKey) {
    // For example, an empty loadedPath with programFolder "/opt/bot/" and a default of "list.txt"
    // gives "/opt/bot/list.txt". A path that is not empty is returned unchecked.
    return loadedPath.empty() ? programFolder + fileKey.defaultValue : loadedPath;
}

}  // namespace quorvane
