/*
 * Builds the bad-word settings page from controls placed in twips through the layout helpers and
 * fills the list with a built-in default. The detect checkbox enables or disables the controls it
 * governs, and each method option button emits a signal with its index. A "Use the shipped lists"
 * button is shown only while the list holds nothing but whitespace.
 */
#include "bot/ui/BadwordPage.h"

#include "bot/ui/PageLayout.h"

namespace quorvane {
namespace {

// The list the page shows before the settings are loaded into it.
constexpr const char* kBuiltInBadWords =
    "fuck\r\nshit\r\ncunt\r\nbitch\r\nwanker\r\nbastard\r\nasshole\r\ndickhead\r\n";

}  // namespace

BadwordPage::BadwordPage(QWidget* parent) : QWidget(parent) {
    QGroupBox* frame = AddFrame(this, "", TwipsRect(0, 0, 8895, 3015));
    chkBadwordDetect = AddCheckBox(frame, "chkBadwordDetect", "Enable badword kicking",
                                   TwipsRect(240, 0, 2055, 255));
    AddLabel(frame, "Badword list:", TwipsRect(600, 240, 2055, 255));
    QGroupBox* methods =
        AddFrame(frame, "When a player uses a bad word", TwipsRect(5520, 360, 2655, 855));
    optBadwordMethod[0] = AddOptionButton(methods, "optBadwordMethod0", "Kick the player",
                                          TwipsRect(240, 240, 1455, 255));
    optBadwordMethod[1] = AddOptionButton(methods, "optBadwordMethod1", "Warn the player",
                                          TwipsRect(240, 480, 1695, 255));
    txtBadwords = AddListBox(frame, "txtBadwords", TwipsRect(600, 480, 4575, 1815));
    // The built-in list is separated by CRLF, which is turned into plain line feeds for the text
    // box.
    txtBadwords->setPlainText(QString::fromLatin1(kBuiltInBadWords)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    chkPriv = AddCheckBox(frame, "chkPriv", "Don't kick players in private slots",
                          TwipsRect(5520, 1560, 2775, 255));
    chkBadNameKick =
        AddCheckBox(frame, "chkBadNameKick", "Kick players who have bad words in their name",
                    TwipsRect(5520, 1920, 2655, 375));
    AddLabel(frame, "Bad word message:", TwipsRect(240, 2520, 1575, 255));
    txtBadwordMsg =
        AddTextBox(frame, "txtBadwordMsg", "^1%n^1, do not use bad language on this server!",
                   TwipsRect(1920, 2520, 6735, 285));
    cmdShippedLists = AddButton(frame, "cmdShippedLists", "Use the shipped lists",
                                TwipsRect(2760, 150, 2415, 330));
    // The button starts hidden because the list already holds the built-in words. The textChanged
    // connection is made after that text is set, so the handler did not run for it.
    cmdShippedLists->setVisible(false);
    connect(txtBadwords, &QPlainTextEdit::textChanged, this, [this] {
        // Trimming makes a list of only spaces or blank lines count as empty.
        cmdShippedLists->setVisible(txtBadwords->toPlainText().trimmed().isEmpty());
    });

    // Qt's clicked signal comes from user clicks, not from setChecked, so code that checks the box
    // must call chkBadwordDetect_Click itself to update the other controls.
    connect(chkBadwordDetect, &QCheckBox::clicked, this, [this] { chkBadwordDetect_Click(); });
    for (int method = 0; method < 2; ++method) {
        connect(optBadwordMethod[static_cast<std::size_t>(method)], &QRadioButton::clicked, this,
                [this, method] { Q_EMIT optBadwordMethodClicked(method); });
    }
}

void BadwordPage::chkBadwordDetect_Click() {
    // The shipped-lists button and the labels are not in this list, so the checkbox leaves their
    // state alone.
    ApplyEnablingRule(*chkBadwordDetect, {optBadwordMethod[0], optBadwordMethod[1], txtBadwords,
                                          chkBadNameKick, chkPriv, txtBadwordMsg});
}

}  // namespace quorvane
