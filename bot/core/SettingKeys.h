/*
 * Each key is a constexpr SettingKey aggregate in namespace key, filled by position. Name, kind
 * and default come first, then optionally the label, page, help, limits, masked flag and
 * stored-per-shown factor; any field left off keeps the struct's own default. The page constants
 * supply the text of the page field. kSettingKeys gathers a pointer to every key for the loops in
 * SettingsDocument that must visit them all: the load check, the dirty test, the value check and
 * the save. A key defined here but left out of that array still compiles and can be read, but
 * those loops pass it by, so it is neither checked nor saved.
 */
#pragma once
// The keys of settings.txt, each written once with its kind, default, the label of its field as the
// window shows it, the page it sits on, its help line and, for numbers, its limits. Every reader
// and writer of the settings names a key by its constant here, so a misspelt key fails to compile
// instead of reading its default; the settings document, the example file and the fronts take
// labels, checks and help from here too.

namespace quorvane {

// The kind decides which rule a value is checked against. In SettingsDocument it also decides
// whether a missing value's default is plain text or a file name placed in the program folder.
enum class SettingKind {
    Text,
    // "1" on, "0" off (ToSwitch).
    Switch,
    // A whole number of 16 bits (ToWholeNumber16) between the key's limits.
    Number,
    // 1 to 65535 (ToPortNumber).
    Port,
    // A list file's path; the default is a file name in the program's folder.
    FileInProgramFolder,
};

// Built only by brace lists in member order, so each initializer is matched to a field by its
// position. A field inserted anywhere but at the end shifts the meaning of every key that reaches
// past it. Because masked and storedPerShown follow the limits, a key that needs either must spell
// out minimum and maximum too: notify_webhook_url repeats -32768 and 32767, and log_interval gives
// 2000 and 32767 before its factor of 1000.
struct SettingKey {
    // The text written before the value in settings.txt; SettingsDocument finds and sets entries
    // by it, so two keys with one name would read and write the same entry.
    const char* name;
    SettingKind kind;
    // Used whenever the file holds no entry for the key. For FileInProgramFolder it is a bare file
    // name that SettingsDocument joins to the program folder. For example, chat_ads_adsfile in
    // folder F reads as F, passed through FixTrailingSlash, followed by adverts.txt.
    const char* defaultValue;
    // The field's name as the window shows it, without its colon.
    const char* label = "";
    // The window's page that holds the field ("" for a key edited in settings.txt only).
    const char* page = "";
    // One or two sentences for the admin: the tooltip, the example file, the web page.
    const char* help = "";
    // A Number's limits.
    int minimum = -32768;
    // The defaults cover the signed 16-bit range, so a Number key that leaves its limits off is
    // bounded only by that span.
    int maximum = 32767;
    // Shown masked: the value holds a secret token.
    bool masked = false;
    // The stored value is this many times the shown one (milliseconds shown as seconds).
    int storedPerShown = 1;
};

namespace page {
// These texts fill a key's page field. Keys that pass "" instead, such as most list-file keys and
// the web keys, or that leave page at its default, have no field on any page.
inline constexpr const char* kSetup = "Setup";
inline constexpr const char* kBroadcasts = "Broadcast settings";
inline constexpr const char* kBadwords = "Badword settings";
inline constexpr const char* kCommands = "Ingame commands";
inline constexpr const char* kMisc = "Misc settings";
inline constexpr const char* kModeration = "Moderation";
inline constexpr const char* kJournal = "Journal and notifications";
}  // namespace page

namespace key {

// clang-format off
inline constexpr SettingKey log_interval{"log_interval", SettingKind::Number, "5000",
    "Log poll interval (seconds)", page::kSetup,
    "How often the log file is read: milliseconds in settings.txt, seconds on the page; at least "
    "2000 ms (the start raises a smaller value to 2000).", 2000, 32767, false, 1000};
inline constexpr SettingKey cod_logfile{"cod_logfile", SettingKind::Text, "",
    "Location of game logfile", page::kSetup,
    "Full path of the game server's games_mp.log, or an ftp, ftps, sftp, http or https address."};
inline constexpr SettingKey cod_serverip{"cod_serverip", SettingKind::Text, "",
    "Server address", page::kSetup, "Host name or address of the game server."};
// Its default "0" lies outside the Port range of 1 to 65535. A settings.txt without this key
// therefore fails SettingsDocument's CheckAll, and Save refuses until a port is entered.
inline constexpr SettingKey cod_serverport{"cod_serverport", SettingKind::Port, "0",
    "Server port", page::kSetup, "UDP port of the game server (28960 unless it was changed).",
    1, 65535};
inline constexpr SettingKey cod_rconpassword{"cod_rconpassword", SettingKind::Text, "",
    "Rcon password", page::kSetup,
    "The server's rcon_password; one word, without blanks or double quotes."};
inline constexpr SettingKey chat_global_prefix{"chat_global_prefix", SettingKind::Text,
    "^4|^7Quorv^9ane^4|^9 - ", "Global chat prefix", page::kMisc,
    "Put in front of every chat line the bot posts; may hold colour codes (^1 red ...)."};
inline constexpr SettingKey chat_usetell{"chat_usetell", SettingKind::Switch, "0",
    "Post player-specific messages to the player only, not to the whole server", page::kMisc,
    "Messages meant for one player go to that player only instead of to everybody."};
inline constexpr SettingKey chat_welcomeplayers{"chat_welcomeplayers", SettingKind::Switch, "0",
    "Greet players who join", page::kModeration, "Every joining player is greeted in the chat."};
// No limits are passed, so this Number takes the whole 16-bit span, negative values included,
// although the label and help speak of seconds.
inline constexpr SettingKey chat_command_min_delay{"chat_command_min_delay", SettingKind::Number,
    "10", "Minimum time (in seconds) that must pass between each command", page::kCommands,
    "Shortest time in seconds between two answered ingame commands."};
inline constexpr SettingKey chat_ads_enabled{"chat_ads_enabled", SettingKind::Switch, "0",
    "Enable broadcasts", page::kBroadcasts, "Post the broadcasts of the broadcasts file."};
inline constexpr SettingKey chat_ads_useprefix{"chat_ads_useprefix", SettingKind::Switch, "1",
    "Use global chat prefix for broadcasts", page::kBroadcasts,
    "Broadcasts start with the global chat prefix."};
inline constexpr SettingKey chat_ads_randomorder{"chat_ads_randomorder", SettingKind::Switch, "1",
    "Send broadcasts in a random order", page::kBroadcasts,
    "Random order instead of file order; needs at least five broadcasts."};
// Its limits stay at the 16-bit defaults, so values below 15 pass the value check; the raise to 15
// that the help describes is not a limit of this key.
inline constexpr SettingKey chat_ads_interval{"chat_ads_interval", SettingKind::Number, "120",
    "Seconds between broadcasts", page::kBroadcasts,
    "Time in seconds between two broadcasts; the start raises values below 15 to 15."};
// Its page is "", so the broadcasts file has no field. SettingsDocument's ListFileKey ties it to
// the broadcasts list, whose path is this key's value.
inline constexpr SettingKey chat_ads_adsfile{"chat_ads_adsfile", SettingKind::FileInProgramFolder,
    "adverts.txt", "Broadcasts file", "", "The broadcasts, one a line."};
inline constexpr SettingKey chat_swearbot_enabled{"chat_swearbot_enabled", SettingKind::Switch,
    "0", "Enable badword kicking", page::kBadwords,
    "Act on bad words in chat lines (and names, see below)."};
// Like chat_ads_adsfile, kept off every page and mapped by ListFileKey, here to the bad-words
// list.
inline constexpr SettingKey chat_swearbot_badwordfile{"chat_swearbot_badwordfile",
    SettingKind::FileInProgramFolder, "badwords.txt", "Bad words file", "",
    "The bad words, one a line."};
inline constexpr SettingKey chat_swearbot_dontkickprivslots{"chat_swearbot_dontkickprivslots",
    SettingKind::Switch, "0", "Don't kick players in private slots", page::kBadwords,
    "Players in private slots are left alone."};
inline constexpr SettingKey chat_swearbot_kickforbadnames{"chat_swearbot_kickforbadnames",
    SettingKind::Switch, "1", "Kick players who have bad words in their name", page::kBadwords,
    "Names are tested too, also of every joining player."};
// Limited to 0 through 32767; the help gives the meaning of 0 and 1.
inline constexpr SettingKey chat_swearbot_method{"chat_swearbot_method", SettingKind::Number, "0",
    "When a player uses a bad word", page::kBadwords,
    "0 kicks the player (after the warnings below), 1 only warns.", 0, 32767};
inline constexpr SettingKey chat_swearbot_message{"chat_swearbot_message", SettingKind::Text,
    "^1%n^1, do not use bad language on this server!", "Bad word message", page::kBadwords,
    "Sent to a player who used a bad word; %w and %k give the offence and the one that kicks."};
inline constexpr SettingKey chat_swearbot_wholewords{"chat_swearbot_wholewords",
    SettingKind::Switch, "0", "Whole words only", page::kModeration,
    "An entry counts only where it does not touch a letter or digit: with ass listed, class is "
    "clean."};
inline constexpr SettingKey chat_swearbot_normalise{"chat_swearbot_normalise", SettingKind::Switch,
    "0", "Also look at the cleaned text", page::kModeration,
    "A clean line is looked at once more without colour codes, look-alikes (0 for o) and spacing "
    "(f.u.c.k)."};
// Unlike the other list-file keys it has a page, kModeration, so its path gets a field.
// ListFileKey maps the allowed-words list to it.
inline constexpr SettingKey chat_swearbot_allowfile{"chat_swearbot_allowfile",
    SettingKind::FileInProgramFolder, "allowwords.txt", "Allowed words file", page::kModeration,
    "One allowed word a line: a bad word inside an allowed word (Scunthorpe) is no bad word."};
// The lower limit of 1 rules out 0. With the default of 1, a player is kicked at the first
// offence, as the help describes.
inline constexpr SettingKey chat_swearbot_kickafter{"chat_swearbot_kickafter", SettingKind::Number,
    "1", "Kick at offence number", page::kModeration,
    "Under \"Kick the player\" a player is warned at each offence and kicked at this one.", 1,
    32767};
// The lower limit of 0 rejects negative minutes.
inline constexpr SettingKey chat_swearbot_forgetafter{"chat_swearbot_forgetafter",
    SettingKind::Number, "60", "Forget offences after (minutes)", page::kModeration,
    "Offences older than this many minutes no longer count.", 0, 32767};
// Same 0 to 32767 limits as forgetafter, with 0 as the documented off value.
inline constexpr SettingKey chat_swearbot_banminutes{"chat_swearbot_banminutes",
    SettingKind::Number, "0", "Ban after a kick (minutes)", page::kModeration,
    "A player kicked by the filter is kicked again at every join for this many minutes; 0 makes "
    "no bans.", 0, 32767};
// Kept off the pages. ListFileKey returns it for the commands list, and SettingsDocument checks
// this file's pairs when it loads them.
inline constexpr SettingKey chat_customcommandsfile{"chat_customcommandsfile",
    SettingKind::FileInProgramFolder, "customcmd.txt", "Custom commands file", "",
    "The ingame commands, one \"command\",\"response\" pair a line."};
inline constexpr SettingKey chat_customcommands_enabled{"chat_customcommands_enabled",
    SettingKind::Switch, "1", "Allow players to use ingame commands", page::kCommands,
    "Answer the ingame commands of the command list."};
inline constexpr SettingKey chat_startup_msg{"chat_startup_msg", SettingKind::Switch, "1",
    "Display \"Quorvane loaded\" message on server when loading Quorvane", page::kMisc,
    "Announce the bot in the game chat when it starts."};
inline constexpr SettingKey game_pb{"game_pb", SettingKind::Switch, "0", "Use PB to kick players",
    page::kMisc, "Kick through PunkBuster instead of the game's own kick."};
// Limits 0 to 32767, so a length of 0 minutes is accepted.
inline constexpr SettingKey game_pb_kicklength{"game_pb_kicklength", SettingKind::Number, "2",
    "PB kick length (in minutes)", page::kMisc,
    "How long a PunkBuster kick keeps the player out, in minutes.", 0, 32767};
inline constexpr SettingKey cod_codepage{"cod_codepage", SettingKind::Text, "windows-1252",
    "Server code page", page::kMisc,
    "The 8-bit code page the server writes its texts in: windows-1252, windows-1251 for Cyrillic, "
    "windows-1250 for Polish or Czech, ISO-8859-2 ..."};
inline constexpr SettingKey journal_enabled{"journal_enabled", SettingKind::Switch, "1",
    "Write what the bot did to actions.log", page::kJournal,
    "One line for every warning, kick, greeting, answered command, start and stop."};
// masked is true, so SettingFieldText leaves the value out of messages. The limits are written out
// only to reach that field.
inline constexpr SettingKey notify_webhook_url{"notify_webhook_url", SettingKind::Text, "",
    "Webhook address", page::kJournal,
    "A chat channel's incoming webhook; kicks and failures are posted there. Empty: off. The "
    "address holds the channel's secret token.", -32768, 32767, true};
inline constexpr SettingKey notify_warnings{"notify_warnings", SettingKind::Switch, "0",
    "Post warnings too", page::kJournal, "Post every warning to the webhook, not only kicks."};
inline constexpr SettingKey game_autologsetup{"game_autologsetup", SettingKind::Switch, "0",
    "Allow Quorvane to automatically set log file cvars (testing)", page::kMisc,
    "The start sets g_logsync to 1 when the server buffers its log."};
// Player records: players.db beside settings.txt.
inline constexpr SettingKey records_enabled{"records_enabled", SettingKind::Switch, "1"};
// Given only name, kind and default, so label, page and help stay empty and it has no field. It is
// not among ListFileKey's lists, so SettingsDocument never reads or writes the file it names.
inline constexpr SettingKey records_file{"records_file", SettingKind::FileInProgramFolder,
                                         "players.db"};
// Admin commands in the game's chat, for the admins of admins.txt.
inline constexpr SettingKey admin_enabled{"admin_enabled", SettingKind::Switch, "0"};
// As with records_file, only the path is held here; no list of SettingsDocument reads or writes
// this file.
inline constexpr SettingKey admin_file{"admin_file", SettingKind::FileInProgramFolder,
                                       "admins.txt"};
// The level each command needs: 0 everybody, 1 moderator, 2 admin, 3 owner.
inline constexpr SettingKey admin_level_help{"admin_level_help", SettingKind::Number, "0"};
// With no limits, each admin level accepts any value from -32768 to 32767; the 0 to 3 scale above
// is not enforced by the key.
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
// Has a label and help but page "", so no window field shows it; it is set in settings.txt.
inline constexpr SettingKey web_enabled{"web_enabled", SettingKind::Switch, "0",
    "Serve the web page", "",
    "The web page for this bot, read at the program's start; off unless asked for."};
inline constexpr SettingKey web_address{"web_address", SettingKind::Text, "127.0.0.1",
    "Web page address", "",
    "The IP address the web page listens on; any other than loopback is served only over TLS."};
inline constexpr SettingKey web_port{"web_port", SettingKind::Port, "8960", "Web page port", "",
    "The TCP port of the web page; 0 takes any free port (the status log names it)."};
inline constexpr SettingKey web_tls_certificate{"web_tls_certificate", SettingKind::Text, "",
    "Web page certificate", "", "PEM file of the web page's TLS certificate (and its chain)."};
inline constexpr SettingKey web_tls_key{"web_tls_key", SettingKind::Text, "", "Web page key", "",
    "PEM file of the TLS certificate's private key (RSA or EC)."};
inline constexpr SettingKey web_password_hash{"web_password_hash", SettingKind::Text, "",
    "Web page password hash", "",
    "Set with --web-password: the Argon2id hash of the web page's password, never the password."};
// clang-format on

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
    &key::web_enabled,
    &key::web_address,
    &key::web_port,
    &key::web_tls_certificate,
    &key::web_tls_key,
    &key::web_password_hash,
};

}  // namespace quorvane
