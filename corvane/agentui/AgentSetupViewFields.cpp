// The fields the agent page edits: where the agent is reached, loaded from the saved link and
// saved as the user changes them, and the copy buttons' clipboard.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>

#include "corvane/agentui/AgentSetupModel.h"
#include "corvane/agentui/AgentSetupText.h"
#include "corvane/agentui/AgentSetupView.h"

namespace corvane {

// Worked out anew on each call from the server, the picked address and the custom text. An empty
// result means there is nothing to reach, which save() and refresh() both test for.
QString AgentSetupView::host() const {
    return AgentSetupText::host(inputs_.server, address_, custom_);
}

std::int64_t AgentSetupView::portNumber() const {
    return AgentSetupText::portNumber(port_);
}

// ---- Fields ----

void AgentSetupView::load() {
    loading_ = true;
    // The values from before loading are kept so that the end can tell whether the link changed
    // any of them. An existing link that matches them all is not written again.
    const QString initialPort = port_;
    const QString initialCustom = custom_;
    const AgentAddress initialAddress = address_;
    if (auto link = model_.link(inputs_.project.id, inputs_.server.id)) {
        address_ = link->address;
        port_ = QString::number(link->endpoint.port);
        if (link->address == AgentAddress::custom) {
            custom_ = QString::fromStdString(link->endpoint.host);
        }
    } else {
        address_ = offered_.front();
    }
    auto at = std::find(offered_.begin(), offered_.end(), address_);
    if (at == offered_.end()) {
        // A link on an address the server no longer has: offer it still, so the picker shows it.
        offered_.insert(offered_.end() - 1, address_);
        // The new entry goes just before the last one. With three offered, the insert makes four
        // and puts it at index 2, which is 4 - 2, so list and picker stay in step.
        picker_->insertItem(static_cast<int>(offered_.size()) - 2, AgentSetupText::label(address_));
        // The insert may have invalidated the iterator, so the search runs again.
        at = std::find(offered_.begin(), offered_.end(), address_);
    }
    picker_->setCurrentIndex(static_cast<int>(at - offered_.begin()));
    portField_->setText(port_);
    customField_->setText(custom_);
    loading_ = false;
    if (!model_.link(inputs_.project.id, inputs_.server.id) || address_ != initialAddress ||
        port_ != initialPort || custom_ != initialCustom) {
        save();
    }
}

void AgentSetupView::save() {
    auto link = model_.link(inputs_.project.id, inputs_.server.id);
    // A paired link is left as it is: edits to the fields reach the model only before pairing.
    if (link && link->isPaired()) {
        return;
    }
    const QString target = host();
    if (target.isEmpty()) {
        return;
    }
    model_.prepare(inputs_.project.id, inputs_.server.id, address_, target, portNumber());
}

void AgentSetupView::setAddress(AgentAddress address) {
    if (address_ == address) {
        return;
    }
    address_ = address;
    auto at = std::find(offered_.begin(), offered_.end(), address);
    if (at != offered_.end() && picker_->currentIndex() != at - offered_.begin()) {
        // A combo box also signals index changes made by code, so loading_ is up while the picker
        // catches up with address_.
        loading_ = true;
        picker_->setCurrentIndex(static_cast<int>(at - offered_.begin()));
        loading_ = false;
    }
    save();
    refresh();
}

void AgentSetupView::setPort(const QString& port) {
    if (port_ == port) {
        return;
    }
    port_ = port;
    save();
    refresh();
}

void AgentSetupView::setCustom(const QString& custom) {
    if (custom_ == custom) {
        return;
    }
    custom_ = custom;
    save();
    refresh();
}

// ---- Copying ----

void AgentSetupView::copy(const QString& text, bool secret) {
    auto* data = new QMimeData;
    data->setText(text);
    if (secret) {
        data->setData(QString::fromLatin1(secretHintFormat), QByteArrayLiteral("secret"));
    }
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
    copied_ = text;
    refresh();
    QTimer::singleShot(inputs_.copyFeedback, this, [this, text] {
        // A different text copied during the pause has replaced this one in copied_, and its mark
        // is then left alone.
        if (copied_ == text) {
            copied_.reset();
            refresh();
        }
    });
}

}  // namespace corvane
