#pragma once
// The window's fonts: Tahoma for the window and Courier New for the status log. Where the system
// lacks them (Linux), metric-compatible substitutes stand in, so no caption is clipped: Wine's
// Tahoma (Debian's fonts-wine, which fontconfig does not index) and Liberation Mono, which
// fontconfig already offers for Courier New.

#include <QFont>

namespace quorvane {

// Tahoma 8.25 pt; the first call registers Wine's Tahoma with Qt when the system has no Tahoma.
QFont WindowFont();

// Courier New 8.25 pt, or the system's fixed-pitch font when nothing with its metrics is there.
QFont StatusLogFont();

}  // namespace quorvane
