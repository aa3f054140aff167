#pragma once

#include <QFuture>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "corvane/core/CheckToken.h"
#include "corvane/core/Outcome.h"
#include "fernhold/client/TokenAccess.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QUrl;

namespace corvane {

class LinkOpener;
class OnboardingColours;
class TokenSheetFlow;

/// The sheet that adds a project: the user names it and pastes an API token; the token is tested
/// and, when the provider accepts it, the project is added with the access the test found. The
/// panel shows it while there is no project or while one is being added, the settings window as
/// its add-project sheet; each decides through `done` how it goes away.
///
/// Cancel calls `done(false)` and drops the test under way: its result is ignored, nothing is
/// added, and `done` is not called again.
///
/// Return with the name or the token still empty tests nothing and takes the keyboard to the
/// empty field, the name first.
class OnboardingView final : public QWidget {
    Q_OBJECT

public:
    /// Stores the token and adds the project with its name and access; the new project's
    /// identity, or why the token could not be stored.
    using Add = std::function<QFuture<Outcome<QUuid>>(
        const std::string& name, const std::string& token, fernhold::TokenAccess access)>;

    /// Asks the desktop to open a link's address; the answer is true once the desktop took it and
    /// false when it refused it, at once or a moment later.
    using OpenAddress = std::function<QFuture<bool>(const QUrl& address)>;

    /// `check` tests the token; `add` adds the project once its token passed the test; `open`
    /// opens the two links, and when the desktop refuses one the sheet says so under them with
    /// its address to copy, also when the refusal comes late. `canCancel` shows the Cancel button
    /// (and lets Escape cancel). `done` is called with false when the user cancels and with true
    /// after a project was added, once either way.
    OnboardingView(CheckToken check, Add add, OpenAddress open, bool canCancel,
                   std::function<void(bool added)> done, QWidget* parent = nullptr);
    ~OnboardingView() override;

    /// A token test (and the save after it) is under way.
    bool checking() const;
    /// Not checking, and both the trimmed name and the trimmed token are not empty.
    bool canSubmit() const;

    /// Null when the sheet cannot be cancelled.
    QPushButton* cancelButton() const;
    /// The field that takes the keyboard as the sheet opens: the project's name.
    QLineEdit* firstField() const;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void verify();
    void cancel();

    CheckToken check_;
    Add add_;
    std::function<void(bool)> done_;

    OnboardingColours* colours_;
    QAbstractButton* consoleLink_;
    QAbstractButton* docsLink_;
    LinkOpener* linkOpener_;
    QLineEdit* name_;
    QLineEdit* token_;
    std::unique_ptr<TokenSheetFlow> flow_;
};

}  // namespace corvane
