#pragma once
// Building blocks of the window's pages: controls placed in twips on a parent, with their captions
// and object names, so each page reads like its layout table.

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <initializer_list>
#include <string>

#include "bot/core/CodePage.h"

namespace quorvane {

struct SettingKey;

// A rectangle given in twips, in pixels.
QRect TwipsRect(int x, int y, int width, int height);

QGroupBox* AddFrame(QWidget* parent, const char* title, QRect twips);
QLabel* AddLabel(QWidget* parent, const char* caption, QRect twips);
// A field's label: its key's label with a colon.
QLabel* AddKeyLabel(QWidget* parent, const SettingKey& key, QRect twips);
QLineEdit* AddTextBox(QWidget* parent, const char* name, const char* text, QRect twips);
// A multi-line box: both scroll bars, no wrapping; Tab moves on to the next control.
QPlainTextEdit* AddListBox(QWidget* parent, const char* name, QRect twips);
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect twips);
QCheckBox* AddCheckBox(QWidget* parent, const char* name, const char* caption, QRect twips);
QRadioButton* AddOptionButton(QWidget* parent, const char* name, const char* caption, QRect twips);

// A master check box's rule: its group is enabled while it is ticked and disabled otherwise; the
// controls keep their contents.
void ApplyEnablingRule(const QCheckBox& master, std::initializer_list<QWidget*> group);

// Texts as the pages show them: bytes of the server's code page as its characters, and back; a
// character the code page lacks is stored as "?".
QString FromBytes(const std::string& bytes, const CodePage& codePage);
std::string ToBytes(const QString& text, const CodePage& codePage);

}  // namespace quorvane
