#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "corvane/core/CheckToken.h"
#include "corvane/core/Outcome.h"
#include "corvane/core/Project.h"
#include "fernhold/client/TokenAccess.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TokenSheetFlow;

/// The sheet that replaces a project's API token: the user pastes a new token, it is tested as
/// when a project is added, and an accepted token goes with the access the test found to the
/// `save` action given by the project page (which stores it; the project's poller follows). The
/// sheet itself stores nothing; a failed test leaves everything as it was.
///
/// Cancel closes the sheet and drops the test under way: its result is ignored and nothing is
/// saved. A save that the keyring was already asked to make is not taken back: the keyring
/// replaces the token in place, and the project's access must follow it.
class ReplaceTokenView final : public QWidget {
    Q_OBJECT

public:
    /// Stores the token with its access; the future's outcome carries the keyring's failure.
    using Save = std::function<QFuture<Outcome<Done>>(const std::string& token,
                                                      fernhold::TokenAccess access)>;

    /// The caption over the token's field, which names it.
    static inline const QString tokenCaption = QStringLiteral("New API token");
    /// The width at which the project page presents the sheet.
    static constexpr int sheetWidth = 400;

    ReplaceTokenView(Project project, CheckToken check, Save save, QWidget* parent = nullptr);
    ~ReplaceTokenView() override;

    /// The field that takes the keyboard as the sheet opens: the token's.
    QLineEdit* firstField() const;

    bool checking() const;

Q_SIGNALS:
    /// The sheet is to close: after Cancel (false) or after the token was saved (true). Emitted
    /// once.
    void finished(bool saved);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// Closed through its window's frame, the sheet is cancelled as by its Cancel button.
    void closeEvent(QCloseEvent* event) override;

private:
    void verify();
    void cancel();

    Project project_;
    CheckToken check_;
    Save save_;

    QLabel* title_;
    QLineEdit* token_;
    std::unique_ptr<TokenSheetFlow> flow_;
};

}  // namespace corvane
