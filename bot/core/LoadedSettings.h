#pragma once
// The typed values that the bot uses for one run of the core, converted from the settings table at
// every core start and cleared at every stop. Members are named after their settings keys.

#include <cstdint>
#include <functional>
#include <string>

namespace quorvane {

class SettingsStore;
struct SettingKey;

struct LoadedSettings {
    std::string cod_logfile;
    std::string cod_serverip;
    std::int32_t cod_serverport = 0;  // 0 to 65535
    std::string cod_rconpassword;
    std::string chat_global_prefix;
    bool chat_usetell = false;
    bool chat_welcomeplayers = false;
    std::int32_t chat_command_min_delay = 0;
    bool chat_ads_enabled = false;
    bool chat_ads_useprefix = false;
    bool chat_ads_randomorder = false;
    std::int32_t chat_ads_interval = 0;
    std::string chat_ads_adsfile;
    bool chat_swearbot_enabled = false;
    std::string chat_swearbot_badwordfile;
    bool chat_swearbot_dontkickprivslots = false;
    bool chat_swearbot_kickforbadnames = false;
    std::int16_t chat_swearbot_method = 0;
    std::string chat_swearbot_message;
    bool chat_swearbot_wholewords = false;
    bool chat_swearbot_normalise = false;
    std::string chat_swearbot_allowfile;
    std::int16_t chat_swearbot_kickafter = 1;
    std::int16_t chat_swearbot_forgetafter = 60;  // minutes
    std::int16_t chat_swearbot_banminutes = 0;
    std::string chat_customcommandsfile;
    bool chat_customcommands_enabled = false;
    bool chat_startup_msg = false;
    bool game_pb = false;
    std::int16_t game_pb_kicklength = 0;
    std::string cod_codepage;
    // What the bot did, in actions.log; notifications to a chat channel's webhook.
    bool journal_enabled = false;
    std::string notify_webhook_url;
    bool notify_warnings = false;
    // The start may set the server's log variables to what the bot needs.
    bool game_autologsetup = false;
    // Player records (SQLite) and where they are kept.
    bool records_enabled = false;
    std::string records_file;
    // Admin commands in the game's chat, admins.txt, and the level each command needs.
    bool admin_enabled = false;
    std::string admin_file;
    std::int16_t admin_level_help = 0;
    std::int16_t admin_level_list = 1;
    std::int16_t admin_level_warn = 1;
    std::int16_t admin_level_kick = 1;
    std::int16_t admin_level_tempban = 2;
    std::int16_t admin_level_ban = 2;
    std::int16_t admin_level_unban = 2;
    std::int16_t admin_level_find = 1;
    std::int16_t admin_level_aliases = 1;
    std::int16_t admin_level_seen = 1;
    std::int16_t admin_level_say = 1;
    std::int16_t admin_level_map = 2;
    std::int16_t admin_level_maprestart = 2;
    std::int16_t admin_level_stats = 0;
    std::int16_t admin_level_top = 0;
    std::int16_t admin_level_report = 0;
};

// A list file's path: the loaded one or, while that is empty (no settings loaded yet, or the core
// just stopped), the file of that name in the program's folder, where the core's defaults put it.
// programFolder ends in a separator.
std::string ListFileOrDefault(const std::string& loadedPath, const std::string& programFolder,
                              const SettingKey& fileKey);

// Converts the table key by key, in the order of kSettingKeys. log_interval is not kept: it goes
// straight to setLogInterval (the master timer). A conversion error stops the load at its key and
// goes to the caller; the keys after it keep their values. programFolder ends in a separator.
// With badValueGivesDefault a value that does not convert takes its key's default instead, and the
// load never fails: what the pages show of a table that could not be loaded.
void LoadSettings(const SettingsStore& store, const std::string& programFolder,
                  const std::function<void(int)>& setLogInterval, LoadedSettings& loaded,
                  bool badValueGivesDefault = false);

}  // namespace quorvane
