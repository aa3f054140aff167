#pragma once

#include <QAccessible>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

#include "corvane/kit/access/ExportOrder.h"

namespace corvane::testing {

/// Qt's own interface for `object`, made anew while the application's factories are taken away;
/// they are put back in their order afterwards. (Qt may have made one as the widget was built.)
inline QAccessibleInterface* qtsOwnInterface(QObject* object) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    const auto factories = access::installedFactories();
    for (QAccessible::InterfaceFactory factory : factories) {
        QAccessible::removeFactory(factory);
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    for (auto factory = factories.rbegin(); factory != factories.rend(); ++factory) {
        QAccessible::installFactory(*factory);
    }
    return face;
}

/// Everything assistive technology can ask of an element but where it lies and which window has
/// the keyboard, keyed by what was asked: its role; its name, description, value, help and key;
/// its states; its relations; its actions; its children (each by role and name); its value range;
/// its text.
inline QMap<QString, QString> exportAnswers(QAccessibleInterface* face) {
    QMap<QString, QString> out;
    out[QStringLiteral("role")] = QString::number(face->role());
    const std::pair<QAccessible::Text, const char*> texts[] = {
        {QAccessible::Name, "name"},       {QAccessible::Description, "description"},
        {QAccessible::Value, "value"},     {QAccessible::Help, "help"},
        {QAccessible::Accelerator, "key"},
    };
    for (const auto& [kind, key] : texts) {
        out[QString::fromLatin1(key)] = face->text(kind);
    }
    const QAccessible::State state = face->state();
    const std::pair<bool, const char*> states[] = {
        {state.disabled, "disabled"},
        {state.focusable, "focusable"},
        {state.checkable, "checkable"},
        {state.checked, "checked"},
        {state.checkStateMixed, "mixed"},
        {state.pressed, "pressed"},
        {state.hasPopup, "hasPopup"},
        {state.invisible, "invisible"},
        {state.offscreen, "offscreen"},
        {state.expandable, "expandable"},
        {state.expanded, "expanded"},
        {state.collapsed, "collapsed"},
        {state.editable, "editable"},
        {state.readOnly, "readOnly"},
        {state.selectable, "selectable"},
        {state.selected, "selected"},
        {state.defaultButton, "default"},
        {state.passwordEdit, "password"},
        {state.selectableText, "selectableText"},
        {state.multiLine, "multiLine"},
    };
    for (const auto& [set, key] : states) {
        out[QStringLiteral("state ") + QString::fromLatin1(key)] =
            set ? QStringLiteral("yes") : QStringLiteral("no");
    }
    QStringList relations;
    for (const auto& [other, relation] : face->relations()) {
        relations << QStringLiteral("%1 %2").arg(relation).arg(other->text(QAccessible::Name));
    }
    out[QStringLiteral("relations")] = relations.join(QLatin1Char('|'));
    QAccessibleActionInterface* actions = face->actionInterface();
    out[QStringLiteral("actions")] =
        actions != nullptr ? actions->actionNames().join(QLatin1Char(',')) : QString();
    QStringList children;
    for (int index = 0; index < face->childCount(); ++index) {
        QAccessibleInterface* child = face->child(index);
        children
            << (child != nullptr
                    ? QStringLiteral("%1 %2").arg(child->role()).arg(child->text(QAccessible::Name))
                    : QStringLiteral("(none)"));
    }
    out[QStringLiteral("children")] = children.join(QLatin1Char('|'));
    if (QAccessibleValueInterface* value = face->valueInterface()) {
        out[QStringLiteral("range")] = QStringLiteral("%1 in %2..%3 by %4")
                                           .arg(value->currentValue().toDouble())
                                           .arg(value->minimumValue().toDouble())
                                           .arg(value->maximumValue().toDouble())
                                           .arg(value->minimumStepSize().toDouble());
    } else {
        out[QStringLiteral("range")] = QStringLiteral("(none)");
    }
    QAccessibleTextInterface* text = face->textInterface();
    out[QStringLiteral("text")] =
        text != nullptr ? text->text(0, text->characterCount()) : QStringLiteral("(none)");
    return out;
}

/// Expects `own`, the application's export of a control, to answer as `qts`, Qt's own export of
/// the same control, but for the answers `deliberate` lists (each keyed as `exportAnswers` keys
/// it, with why it differs): those must differ, so that the list stays true as Qt changes.
inline void expectExportedAsQts(QAccessibleInterface* own, QAccessibleInterface* qts,
                                const std::map<std::string, std::string>& deliberate) {
    ASSERT_NE(own, nullptr);
    ASSERT_NE(qts, nullptr);
    ASSERT_NE(typeid(*own), typeid(*qts)) << "the application's export was not asked";
    const QMap<QString, QString> ours = exportAnswers(own);
    const QMap<QString, QString> theirs = exportAnswers(qts);
    for (auto at = theirs.cbegin(); at != theirs.cend(); ++at) {
        const std::string key = at.key().toStdString();
        const std::string have = ours.value(at.key()).toStdString();
        const std::string want = at.value().toStdString();
        if (const auto why = deliberate.find(key); why != deliberate.end()) {
            EXPECT_NE(have, want) << key << " is listed as differing (" << why->second
                                  << ") but is Qt's";
            continue;
        }
        EXPECT_EQ(have, want) << key;
    }
}

}  // namespace corvane::testing
