#pragma once

#include "audio/LoadProgress.h"

#include <QProgressDialog>

#include <string>

class QTimer;

namespace harkwell {

// Shows how far the load of a tune has come, with Cancel. A load that ends
// within half a second shows nothing; a longer one shows this dialog, modal,
// so the windows behind it go on drawing but take no command until it ends.
class CLoadProgressDialog : public QProgressDialog {
    Q_OBJECT

public:
    // Keeps the interface going until `progress` has finished or the user
    // cancelled (a stop is then asked; the caller waits for the end).
    // `parent` is shown first when it is not yet on screen (at start-up).
    static void Wait(QWidget* parent, LoadProgress& progress, const std::string& path);

    // How long a load runs before its progress shows.
    static constexpr int kQuietMs = 500;

private:
    CLoadProgressDialog(QWidget* parent, LoadProgress& progress, const std::string& path);
    void Follow();

    LoadProgress& progress_;
    QTimer* timer_;
};

}  // namespace harkwell
