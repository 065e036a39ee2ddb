#pragma once
// The file-dialog wrapper: the platform's dialog for choosing one existing file to open.

#include <QString>
#include <optional>

class QWidget;

namespace platform {

// Shows the dialog, modal to parent: one filter entry (for example "Log files (*.log)"), no
// initial folder, file name or default extension. The full path of the chosen file, or nothing
// when the operator cancels or the dialog fails.
std::optional<QString> ShowOpenFileDialog(QWidget* parent, const QString& title,
                                          const QString& filter);

}  // namespace platform
