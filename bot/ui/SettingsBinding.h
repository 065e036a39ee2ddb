#pragma once
// The binding of the settings pages to the settings document: every control filled from the
// document (settings.txt and the list files as they are on disk), and every change the admin
// makes put into the document at once, so the document knows what is not applied yet. A core
// start never changes a page the admin has edited; pages without changes show the files anew.

#include <QObject>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "bot/core/SettingsDocument.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace quorvane {

class BadwordPage;
class BroadcastPage;
class CodePage;
class CommandEditor;
class CommandsPage;
class JournalPage;
class MiscPage;
class ModerationPage;
class SetupPage;
struct SettingKey;

struct SettingsPages {
    SetupPage& setup;
    BroadcastPage& broadcast;
    BadwordPage& badword;
    CommandsPage& commands;
    MiscPage& misc;
    ModerationPage& moderation;
    JournalPage& journal;
};

// A list file as its box shows it: the lines that are not empty, joined by line breaks; the first
// line is kept even when it is empty.
QString ListBoxText(const std::string& bytes, const CodePage& codePage);
// The box's text as a list file: every line, empty ones too, ended by CR LF; an empty box is an
// empty file.
std::string ListFileBytes(const QString& boxText, const CodePage& codePage);

// A field that holds no value the settings can take, with the reason naming field, key and value.
struct FieldProblem {
    QWidget* field = nullptr;
    std::string message;
};

class SettingsBinding : public QObject {
    Q_OBJECT
  public:
    // codePage is the one the pages show and store texts in: the document's cod_codepage, set
    // at every fill.
    SettingsBinding(SettingsPages pages, SettingsDocument& document, CodePage& codePage,
                    CommandEditor& editor);

    // Every control from the document, and the enabling rules run.
    void FillFromDocument();
    // The files read again and the pages filled from them, unless the admin has changed
    // something that is not applied; true when they were filled.
    bool RefreshFromFiles();
    // The enabling rules of the four master check boxes, from their states.
    void SetFeatureSwitches();

    // True when the admin has changed something since the pages were filled or saved.
    bool PagesEdited() const;
    // What is changed and not applied: the fields' labels and the list files' names.
    QStringList ChangedFields() const;

    // Every field checked: what the admin typed (a number, a text the server's code page can
    // hold) and then every key of the document. Empty when Apply may save.
    std::vector<FieldProblem> CheckFields() const;
    // Shows a field as holding a bad value until the admin changes it.
    static void MarkBad(QWidget* field);

  private:
    struct TextField {
        QLineEdit* box;
        const SettingKey* key;
        // A path, shown and stored in the system's encoding rather than the server's code page.
        bool path;
        // What the fill put into the box, and the value it came from.
        QString filled;
        std::string filledValue;
    };
    struct SwitchField {
        QCheckBox* box;
        const SettingKey* key;
    };
    struct ListField {
        QPlainTextEdit* box;
        SettingsList list;
        const char* name;
        QString filled;
        std::string filledBytes;
    };

    void Store(const TextField& field);
    void Store(const ListField& field);
    void Connect();

    SettingsPages p_;
    SettingsDocument& document_;
    CodePage& codePage_;
    CommandEditor& editor_;
    std::vector<TextField> texts_;
    std::vector<SwitchField> switches_;
    std::vector<ListField> lists_;
    bool filling_ = false;
};

}  // namespace quorvane
