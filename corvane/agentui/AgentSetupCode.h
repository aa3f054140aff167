#pragma once

#include <QString>

#include <functional>

#include "corvane/kit/Card.h"

namespace corvane {

class PlainButton;
class SymbolView;
class ThemedLabel;

/// A command in a monospaced, selectable block with a copy button. `copy` gets the text and
/// whether it carries a secret. The button shows "Copy" as its tip and is heard by what it copies:
/// "Copy " and `what` ("install command").
class AgentSetupCode final : public Card {
public:
    AgentSetupCode(const QString& what, bool secret,
                   std::function<void(const QString&, bool)> copy);

    QString text() const;
    void setText(const QString& text);
    /// Marks the block as the one just copied: its button shows a check mark.
    void setMarked(bool marked);

private:
    bool secret_;
    bool marked_ = false;
    ThemedLabel* text_ = nullptr;
    PlainButton* button_ = nullptr;
    SymbolView* symbol_ = nullptr;
};

}  // namespace corvane
