#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "corvane/agentui/NoticeKinds.h"

class QLabel;

namespace corvane {

class SymbolView;

/// A notice row in a box tinted with its kind's colour: the kind's symbol, the text (wrapping as
/// needed), and on the right an optional action button and an optional "Copy command" button.
/// Copying puts the command on the clipboard and reads "Copied" in green for 1.5 seconds after
/// each click; a later click does not cancel the earlier reset. Its parts by object name:
/// "noticeText", and "noticeAction" and "noticeCopy" when it has them.
class AgentNotice final : public QWidget {
    Q_OBJECT

public:
    using Kind = NoticeKind;

    struct Action {
        QString title;
        std::function<void()> run;
    };

    AgentNotice(Kind kind, const QString& text, std::optional<Action> action,
                std::optional<QString> copy, QWidget* parent = nullptr);

    static constexpr int copiedMilliseconds = 1500;

    Kind kind() const { return kind_; }
    QLabel* textLabel() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyCommand();
    void setCopied(bool copied);
    void restyle();

    Kind kind_;
    std::optional<QString> command_;
    SymbolView* symbol_;
    QLabel* text_;
    QAbstractButton* copy_ = nullptr;
    bool copied_ = false;
};

}  // namespace corvane
