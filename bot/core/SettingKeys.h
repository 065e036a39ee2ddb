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
// The web page: off unless asked for; on an address other than loopback only over TLS, with the
// certificate and key files named here. The password is kept only as its Argon2id hash.
inline constexpr SettingKey web_enabled{"web_enabled", SettingKind::Switch, "0"};
inline constexpr SettingKey web_address{"web_address", SettingKind::Text, "127.0.0.1"};
inline constexpr SettingKey web_port{"web_port", SettingKind::Port, "8960"};
inline constexpr SettingKey web_tls_certificate{"web_tls_certificate", SettingKind::Text, ""};
inline constexpr SettingKey web_tls_key{"web_tls_key", SettingKind::Text, ""};
inline constexpr SettingKey web_password_hash{"web_password_hash", SettingKind::Text, ""};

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
    &key::web_enabled,
    &key::web_address,
    &key::web_port,
    &key::web_tls_certificate,
    &key::web_tls_key,
    &key::web_password_hash,
};

}  // namespace quorvane
