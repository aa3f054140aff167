#include "corvane/kit/Surface.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <utility>

#include "corvane/kit/Compositing.h"

namespace corvane::surface {

namespace {

/// The looks a widget declared, kept as a child of it so that they go with it.
class DeclaredLooks final : public QObject {
public:
    static inline const QString name = QStringLiteral("surfaceLooks");

    DeclaredLooks(QWidget* owner, Looks looks) : QObject(owner), looks_(std::move(looks)) {
        setObjectName(name);
    }

    std::vector<QColor> looks() const { return looks_ ? looks_() : std::vector<QColor>(); }
    void setLooks(Looks looks) { looks_ = std::move(looks); }

private:
    Looks looks_;
};

/// A helper object of ours among a widget's children: found by its name, then by its type (the
/// helpers declare no meta-object of their own, so Qt's own lookup cannot tell them apart).
template <class Helper>
Helper* helperOf(const QWidget* widget) {
    return dynamic_cast<Helper*>(
        widget->findChild<QObject*>(Helper::name, Qt::FindDirectChildrenOnly));
}

DeclaredLooks* declaredLooks(const QWidget* widget) {
    return helperOf<DeclaredLooks>(widget);
}

/// Sets a label's text colour to the readable shade just before it paints.
class TextShade final : public QObject {
public:
    static inline const QString name = QStringLiteral("surfaceTextShade");

    /// The shade the label's text takes where the label is.
    using Shade = std::function<QColor(const QWidget* label)>;

    TextShade(QWidget* label, Shade shade) : QObject(label), shade_(std::move(shade)) {
        setObjectName(name);
        label->installEventFilter(this);
    }

    void setShade(Shade shade) { shade_ = std::move(shade); }
    void apply(QWidget* label) const {
        const QColor wanted = shade_(label);
        if (label->palette().color(QPalette::WindowText) == wanted &&
            label->palette().color(QPalette::Text) == wanted) {
            return;
        }
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, wanted);
        palette.setColor(QPalette::Text, wanted);
        label->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent()) {
            switch (event->type()) {
                case QEvent::Paint:
                case QEvent::Show:
                case QEvent::ParentChange:
                case QEvent::PaletteChange:
                    apply(static_cast<QWidget*>(watched));
                    break;
                default:
                    break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Shade shade_;
};

void keepTextShade(QWidget* label, TextShade::Shade shade) {
    auto* helper = helperOf<TextShade>(label);
    if (helper == nullptr) {
        helper = new TextShade(label, std::move(shade));
    } else {
        helper->setShade(std::move(shade));
    }
    helper->apply(label);
}

}  // namespace

void declare(QWidget* widget, Looks looks) {
    if (DeclaredLooks* existing = declaredLooks(widget)) {
        existing->setLooks(std::move(looks));
        return;
    }
    new DeclaredLooks(widget, std::move(looks));
}

void declareCard(QWidget* widget) {
    if (widget != nullptr && declaredLooks(widget) == nullptr) {
        declare(widget, [] { return std::vector<QColor>{Theme::card()}; });
    }
}

std::vector<QColor> behind(const QWidget* widget) {
    std::vector<const QWidget*> chain;
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        chain.push_back(at);
        if (at->isWindow()) {
            break;
        }
    }
    const QWidget* window = chain.empty() ? nullptr : chain.back();
    std::vector<QColor> out;
    if (window != nullptr && window->testAttribute(Qt::WA_TranslucentBackground) &&
        declaredLooks(window) != nullptr && Compositing::current().active()) {
        // A window that paints a see-through surface of its own (the panel): the desktop shows
        // through it, any colour from black to white.
        out = {QColor(Qt::black), QColor(Qt::white)};
    } else {
        QColor base = window != nullptr
                          ? window->palette().color(QPalette::Active, QPalette::Window)
                          : QGuiApplication::palette().color(QPalette::Window);
        base.setAlphaF(1.0f);
        out.push_back(base);
    }
    // From the window inwards: each surface lies over everything outside it.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        const DeclaredLooks* declared = declaredLooks(*at);
        if (declared == nullptr) {
            continue;
        }
        const std::vector<QColor> looks = declared->looks();
        if (looks.empty()) {
            continue;
        }
        std::vector<QColor> next;
        for (const QColor& below : out) {
            for (const QColor& look : looks) {
                const QColor shown = Theme::over(look, below);
                if (std::find(next.begin(), next.end(), shown) == next.end()) {
                    next.push_back(shown);
                }
            }
        }
        out = std::move(next);
    }
    return out;
}

QColor statusText(ThemeColor status, const QWidget* widget) {
    return Theme::statusText(status, behind(widget));
}

QColor accentText(const QWidget* widget) {
    // A little above 4.5:1, as status texts: surfaces laid over one another round their colours.
    return Theme::legibleShade(Theme::accent(), behind(widget), 4.6);
}

void colourText(QWidget* label, ThemeColor status) {
    keepTextShade(label, [status](const QWidget* shaded) { return statusText(status, shaded); });
}

void colourAccentText(QWidget* label) {
    keepTextShade(label, [](const QWidget* shaded) { return accentText(shaded); });
}

}  // namespace corvane::surface
