/*
 * Wraps Qt's QFileDialog so the operator can pick one existing file, returning its path or
 * nothing.
 */
#include "platform/FileDialog.h"

#include <QFileDialog>

namespace platform {

std::optional<QString> ShowOpenFileDialog(QWidget* parent, const QString& title,
                                          const QString& filter) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("openFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A rejected dialog and an empty selection both give std::nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front();
}

}  // namespace platform
