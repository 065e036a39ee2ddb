#pragma once
// The binding of the settings pages to the bot: every control filled from its loaded setting (and
// the list boxes from their files) at a core start, reset at a stop, and written back to the
// settings table and the list files by Apply.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "bot/core/StatusText.h"

namespace quorvane {

class BadwordPage;
class Bot;
class BroadcastPage;
class CodePage;
class CommandEditor;
class CommandsPage;
class MiscPage;
class SetupPage;
struct SettingKey;

struct SettingsPages {
    SetupPage& setup;
    BroadcastPage& broadcast;
    BadwordPage& badword;
    CommandsPage& commands;
    MiscPage& misc;
};

// A list file as its box shows it: the lines that are not empty, joined by line breaks; the first
// line is kept even when it is empty. No file: an empty box.
QString ListBoxText(const std::string& path, const CodePage& codePage);
// The box's bytes as a list file: every line, empty ones too, ended by CR LF; an empty box is an
// empty file.
std::string ListFileBytes(const QString& boxText, const CodePage& codePage);

// The poll interval as the Setup page shows it, in seconds (2500 ms: "2.5"), and back to
// milliseconds as stored ("2.5": "2500"); the decimal separator is a point both ways. A text that
// is not a number is the type-mismatch error.
QString PollIntervalText(int milliseconds);
std::string PollIntervalSetting(const QString& seconds);

class SettingsBinding {
  public:
    // display reports what WriteSettings could not write.
    SettingsBinding(SettingsPages pages, Bot& bot, CommandEditor& editor,
                    std::function<void(const StatusText&)> display);

    // A list file that cannot be read leaves its box empty, and Apply leaves that file alone
    // unless the admin types into the box; the rest of the pages is filled before the failure
    // goes to the caller.
    void FillSettingsPages();
    void SetFeatureSwitches();
    void ResetSettingsPages();
    // Each key is one SetSetting, which rewrites settings.txt. Every step runs; a failure is
    // reported in the status log with the file or key it concerns, and the result is false.
    bool WriteSettings();

    // True when the admin has changed a control of the pages since they were last filled or
    // reset: those changes are not applied yet.
    bool PagesEdited() const { return edited_; }

    // The name of the first text field that Apply writes into settings.txt and that holds a
    // double quote, which that file cannot store; none when all are free of it.
    std::optional<QString> FieldWithDoubleQuote() const;

  private:
    // A list file's path, in the program's folder while the loaded path is empty.
    std::string ListFile(const std::string& loadedPath, const SettingKey& fileKey) const;

    SettingsPages p_;
    Bot& bot_;
    CommandEditor& editor_;
    std::function<void(const StatusText&)> display_;
    // Marks the pages as the binding's own between its start and end, and as unedited at its end.
    class FillInProgress {
      public:
        explicit FillInProgress(SettingsBinding& binding) : binding_(binding) {
            binding_.filling_ = true;
        }
        ~FillInProgress() {
            binding_.filling_ = false;
            binding_.edited_ = false;
        }
        FillInProgress(const FillInProgress&) = delete;
        FillInProgress& operator=(const FillInProgress&) = delete;

      private:
        SettingsBinding& binding_;
    };

    bool filling_ = false;
    bool edited_ = false;
    // The list files the last fill could not read.
    bool broadcastsUnread_ = false;
    bool badwordsUnread_ = false;
};

}  // namespace quorvane
