#include "bot/core/LoadedSettings.h"

#include "bot/core/Conversions.h"
#include "bot/core/SettingsStore.h"

namespace quorvane {

void LoadSettings(const SettingsStore& store, const std::string& programFolder,
                  const std::function<void(int)>& setLogInterval, LoadedSettings& loaded,
                  bool badValueGivesDefault) {
    const auto text = [&store](const char* key, const std::string& defaultValue) {
        return store.GetSetting(key, defaultValue);
    };
    // The key's value converted; the default's value instead where asked and it does not convert.
    const auto converted = [&store, badValueGivesDefault](auto convert, const char* key,
                                                          const char* defaultValue) {
        try {
            return convert(store.GetSetting(key, defaultValue));
        } catch (...) {
            if (!badValueGivesDefault) {
                throw;
            }
            return convert(defaultValue);
        }
    };
    const auto number = [&converted](const char* key, const char* defaultValue) {
        return converted(ToWholeNumber16, key, defaultValue);
    };
    const auto on = [&converted](const char* key, const char* defaultValue) {
        return converted(ToSwitch, key, defaultValue);
    };

    setLogInterval(number("log_interval", "5000"));
    loaded.cod_logfile = text("cod_logfile", "");
    loaded.cod_serverip = text("cod_serverip", "");
    loaded.cod_serverport = converted(ToPortNumber, "cod_serverport", "0");
    loaded.cod_rconpassword = text("cod_rconpassword", "");
    loaded.chat_global_prefix = text("chat_global_prefix", kDefaultGlobalPrefix);
    loaded.chat_usetell = on("chat_usetell", "0");
    loaded.chat_welcomeplayers = on("chat_welcomeplayers", "0");
    loaded.chat_command_min_delay = number("chat_command_min_delay", "10");
    loaded.chat_ads_enabled = on("chat_ads_enabled", "0");
    loaded.chat_ads_useprefix = on("chat_ads_useprefix", "1");
    loaded.chat_ads_randomorder = on("chat_ads_randomorder", "1");
    loaded.chat_ads_interval = number("chat_ads_interval", "120");
    loaded.chat_ads_adsfile = text("chat_ads_adsfile", programFolder + "adverts.txt");
    loaded.chat_swearbot_enabled = on("chat_swearbot_enabled", "0");
    loaded.chat_swearbot_badwordfile =
        text("chat_swearbot_badwordfile", programFolder + "badwords.txt");
    loaded.chat_swearbot_dontkickprivslots = on("chat_swearbot_dontkickprivslots", "0");
    loaded.chat_swearbot_kickforbadnames = on("chat_swearbot_kickforbadnames", "1");
    loaded.chat_swearbot_method = number("chat_swearbot_method", "0");
    loaded.chat_swearbot_message = text("chat_swearbot_message", kDefaultBadWordMessage);
    loaded.chat_swearbot_wholewords = on("chat_swearbot_wholewords", "0");
    loaded.chat_swearbot_normalise = on("chat_swearbot_normalise", "0");
    loaded.chat_swearbot_allowfile =
        text("chat_swearbot_allowfile", programFolder + "allowwords.txt");
    loaded.chat_swearbot_kickafter = number("chat_swearbot_kickafter", "1");
    loaded.chat_swearbot_forgetafter = number("chat_swearbot_forgetafter", "60");
    loaded.chat_swearbot_banminutes = number("chat_swearbot_banminutes", "0");
    loaded.chat_customcommandsfile =
        text("chat_customcommandsfile", programFolder + "customcmd.txt");
    loaded.chat_customcommands_enabled = on("chat_customcommands_enabled", "1");
    loaded.chat_startup_msg = on("chat_startup_msg", "1");
    loaded.game_pb = on("game_pb", "0");
    loaded.game_pb_kicklength = number("game_pb_kicklength", "2");
    loaded.cod_codepage = text("cod_codepage", "windows-1252");
    loaded.journal_enabled = on("journal_enabled", "1");
    loaded.notify_webhook_url = text("notify_webhook_url", "");
    loaded.notify_warnings = on("notify_warnings", "0");
    loaded.game_autologsetup = on("game_autologsetup", "0");
}

std::string ListFileOrDefault(const std::string& loadedPath, const std::string& programFolder,
                              const char* fileName) {
    return loadedPath.empty() ? programFolder + fileName : loadedPath;
}

}  // namespace quorvane
