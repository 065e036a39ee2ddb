#pragma once
// The keys of settings.txt, each with its kind and its default written once. Every reader and
// writer of the settings table names a key by its constant here, so a misspelt key fails to
// compile instead of reading its default.

namespace quorvane {

enum class SettingKind {
    Text,
    // "1" on, "0" off (ToSwitch).
    Switch,
    // A whole number of 16 bits (ToWholeNumber16).
    Number,
    // 0 to 65535 (ToPortNumber).
    Port,
    // A list file's path; the default is a file name in the program's folder.
    FileInProgramFolder,
};

struct SettingKey {
    const char* name;
    SettingKind kind;
    const char* defaultValue;
};

namespace key {

inline constexpr SettingKey log_interval{"log_interval", SettingKind::Number, "5000"};
inline constexpr SettingKey cod_logfile{"cod_logfile", SettingKind::Text, ""};
inline constexpr SettingKey cod_serverip{"cod_serverip", SettingKind::Text, ""};
inline constexpr SettingKey cod_serverport{"cod_serverport", SettingKind::Port, "0"};
inline constexpr SettingKey cod_rconpassword{"cod_rconpassword", SettingKind::Text, ""};
inline constexpr SettingKey chat_global_prefix{"chat_global_prefix", SettingKind::Text,
                                               "^4|^7Quorv^9ane^4|^9 - "};
inline constexpr SettingKey chat_usetell{"chat_usetell", SettingKind::Switch, "0"};
inline constexpr SettingKey chat_welcomeplayers{"chat_welcomeplayers", SettingKind::Switch, "0"};
inline constexpr SettingKey chat_command_min_delay{"chat_command_min_delay", SettingKind::Number,
                                                   "10"};
inline constexpr SettingKey chat_ads_enabled{"chat_ads_enabled", SettingKind::Switch, "0"};
inline constexpr SettingKey chat_ads_useprefix{"chat_ads_useprefix", SettingKind::Switch, "1"};
inline constexpr SettingKey chat_ads_randomorder{"chat_ads_randomorder", SettingKind::Switch, "1"};
inline constexpr SettingKey chat_ads_interval{"chat_ads_interval", SettingKind::Number, "120"};
inline constexpr SettingKey chat_ads_adsfile{"chat_ads_adsfile", SettingKind::FileInProgramFolder,
                                             "adverts.txt"};
inline constexpr SettingKey chat_swearbot_enabled{"chat_swearbot_enabled", SettingKind::Switch,
                                                  "0"};
inline constexpr SettingKey chat_swearbot_badwordfile{
    "chat_swearbot_badwordfile", SettingKind::FileInProgramFolder, "badwords.txt"};
inline constexpr SettingKey chat_swearbot_dontkickprivslots{"chat_swearbot_dontkickprivslots",
                                                            SettingKind::Switch, "0"};
inline constexpr SettingKey chat_swearbot_kickforbadnames{"chat_swearbot_kickforbadnames",
                                                          SettingKind::Switch, "1"};
inline constexpr SettingKey chat_swearbot_method{"chat_swearbot_method", SettingKind::Number, "0"};
inline constexpr SettingKey chat_swearbot_message{
    "chat_swearbot_message", SettingKind::Text, "^1%n^1, do not use bad language on this server!"};
inline constexpr SettingKey chat_swearbot_wholewords{"chat_swearbot_wholewords",
                                                     SettingKind::Switch, "0"};
inline constexpr SettingKey chat_swearbot_normalise{"chat_swearbot_normalise", SettingKind::Switch,
                                                    "0"};
inline constexpr SettingKey chat_swearbot_allowfile{
    "chat_swearbot_allowfile", SettingKind::FileInProgramFolder, "allowwords.txt"};
inline constexpr SettingKey chat_swearbot_kickafter{"chat_swearbot_kickafter", SettingKind::Number,
                                                    "1"};
// Minutes.
inline constexpr SettingKey chat_swearbot_forgetafter{"chat_swearbot_forgetafter",
                                                      SettingKind::Number, "60"};
inline constexpr SettingKey chat_swearbot_banminutes{"chat_swearbot_banminutes",
                                                     SettingKind::Number, "0"};
inline constexpr SettingKey chat_customcommandsfile{
    "chat_customcommandsfile", SettingKind::FileInProgramFolder, "customcmd.txt"};
inline constexpr SettingKey chat_customcommands_enabled{"chat_customcommands_enabled",
                                                        SettingKind::Switch, "1"};
inline constexpr SettingKey chat_startup_msg{"chat_startup_msg", SettingKind::Switch, "1"};
inline constexpr SettingKey game_pb{"game_pb", SettingKind::Switch, "0"};
inline constexpr SettingKey game_pb_kicklength{"game_pb_kicklength", SettingKind::Number, "2"};
inline constexpr SettingKey cod_codepage{"cod_codepage", SettingKind::Text, "windows-1252"};
inline constexpr SettingKey journal_enabled{"journal_enabled", SettingKind::Switch, "1"};
inline constexpr SettingKey notify_webhook_url{"notify_webhook_url", SettingKind::Text, ""};
inline constexpr SettingKey notify_warnings{"notify_warnings", SettingKind::Switch, "0"};
inline constexpr SettingKey game_autologsetup{"game_autologsetup", SettingKind::Switch, "0"};
// Player records: players.db beside settings.txt.
inline constexpr SettingKey records_enabled{"records_enabled", SettingKind::Switch, "1"};
inline constexpr SettingKey records_file{"records_file", SettingKind::FileInProgramFolder,
                                         "players.db"};
// Admin commands in the game's chat, for the admins of admins.txt.
inline constexpr SettingKey admin_enabled{"admin_enabled", SettingKind::Switch, "0"};
inline constexpr SettingKey admin_file{"admin_file", SettingKind::FileInProgramFolder,
                                       "admins.txt"};
// The level each command needs: 0 everybody, 1 moderator, 2 admin, 3 owner.
inline constexpr SettingKey admin_level_help{"admin_level_help", SettingKind::Number, "0"};
inline constexpr SettingKey admin_level_list{"admin_level_list", SettingKind::Number, "1"};
inline constexpr SettingKey admin_level_warn{"admin_level_warn", SettingKind::Number, "1"};
inline constexpr SettingKey admin_level_kick{"admin_level_kick", SettingKind::Number, "1"};
inline constexpr SettingKey admin_level_tempban{"admin_level_tempban", SettingKind::Number, "2"};
inline constexpr SettingKey admin_level_ban{"admin_level_ban", SettingKind::Number, "2"};
inline constexpr SettingKey admin_level_unban{"admin_level_unban", SettingKind::Number, "2"};
inline constexpr SettingKey admin_level_find{"admin_level_find", SettingKind::Number, "1"};
inline constexpr SettingKey admin_level_aliases{"admin_level_aliases", SettingKind::Number, "1"};
inline constexpr SettingKey admin_level_seen{"admin_level_seen", SettingKind::Number, "1"};
inline constexpr SettingKey admin_level_say{"admin_level_say", SettingKind::Number, "1"};
inline constexpr SettingKey admin_level_map{"admin_level_map", SettingKind::Number, "2"};
inline constexpr SettingKey admin_level_maprestart{"admin_level_maprestart", SettingKind::Number,
                                                   "2"};
inline constexpr SettingKey admin_level_stats{"admin_level_stats", SettingKind::Number, "0"};
inline constexpr SettingKey admin_level_top{"admin_level_top", SettingKind::Number, "0"};
inline constexpr SettingKey admin_level_report{"admin_level_report", SettingKind::Number, "0"};

}  // namespace key

// Every key, in the order the core loads them.
inline constexpr const SettingKey* kSettingKeys[] = {
    &key::log_interval,
    &key::cod_logfile,
    &key::cod_serverip,
    &key::cod_serverport,
    &key::cod_rconpassword,
    &key::chat_global_prefix,
    &key::chat_usetell,
    &key::chat_welcomeplayers,
    &key::chat_command_min_delay,
    &key::chat_ads_enabled,
    &key::chat_ads_useprefix,
    &key::chat_ads_randomorder,
    &key::chat_ads_interval,
    &key::chat_ads_adsfile,
    &key::chat_swearbot_enabled,
    &key::chat_swearbot_badwordfile,
    &key::chat_swearbot_dontkickprivslots,
    &key::chat_swearbot_kickforbadnames,
    &key::chat_swearbot_method,
    &key::chat_swearbot_message,
    &key::chat_swearbot_wholewords,
    &key::chat_swearbot_normalise,
    &key::chat_swearbot_allowfile,
    &key::chat_swearbot_kickafter,
    &key::chat_swearbot_forgetafter,
    &key::chat_swearbot_banminutes,
    &key::chat_customcommandsfile,
    &key::chat_customcommands_enabled,
    &key::chat_startup_msg,
    &key::game_pb,
    &key::game_pb_kicklength,
    &key::cod_codepage,
    &key::journal_enabled,
    &key::notify_webhook_url,
    &key::notify_warnings,
    &key::game_autologsetup,
    &key::records_enabled,
    &key::records_file,
    &key::admin_enabled,
    &key::admin_file,
    &key::admin_level_help,
    &key::admin_level_list,
    &key::admin_level_warn,
    &key::admin_level_kick,
    &key::admin_level_tempban,
    &key::admin_level_ban,
    &key::admin_level_unban,
    &key::admin_level_find,
    &key::admin_level_aliases,
    &key::admin_level_seen,
    &key::admin_level_say,
    &key::admin_level_map,
    &key::admin_level_maprestart,
    &key::admin_level_stats,
    &key::admin_level_top,
    &key::admin_level_report,
};

}  // namespace quorvane
