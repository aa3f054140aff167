#pragma once

#include <QString>

#include <functional>

#include "corvane/kit/Card.h"

namespace corvane {

class PlainButton;
class SymbolView;
class ThemedLabel;

/// A command in a monospaced, selectable block with a copy button. `copy` gets the text and
/// whether it carries a secret.
class AgentSetupCode final : public Card {
public:
    AgentSetupCode(bool secret, std::function<void(const QString&, bool)> copy);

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
