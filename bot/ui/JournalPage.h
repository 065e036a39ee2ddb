#pragma once
// The "Journal" page: actions.log, the notifications to a chat channel's webhook (its address
// shown masked, since it holds the channel's secret token), and the paths of the list files.

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace quorvane {

class JournalPage : public QWidget {
    Q_OBJECT
  public:
    explicit JournalPage(QWidget* parent);

    QCheckBox* chkJournal;
    QLineEdit* txtWebhookUrl;
    QCheckBox* chkShowWebhookUrl;
    QCheckBox* chkNotifyWarnings;
    QLineEdit* txtAdsFile;
    QLineEdit* txtBadwordFile;
    QLineEdit* txtCommandsFile;
};

}  // namespace quorvane
