// The renewal of a control's interface after it was given an export, refused while Qt asks an
// installed factory for an interface: assistive technology may then be walking the tree through
// the interface a renewal would drop.

#include <QAccessible>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <typeinfo>

#include "corvane/kit/access/DeclaredAccessibility.h"
#include "corvane/kit/access/ExportOrder.h"
#include "corvane/kit/access/Exported.h"
#include "support/ui/QtsOwnExport.h"

namespace corvane::testing {
namespace {

/// A widget that has `victim` renewed the first time an installed factory asks what it is (the
/// factories ask every widget), as a factory that renewed from inside would.
class RenewsWhileAsked final : public QWidget {
public:
    QWidget* victim = nullptr;
    mutable bool renewedInside = false;

    const QMetaObject* metaObject() const override {
        if (victim != nullptr && !renewedInside && access::factoryRunning()) {
            renewedInside = true;
            access::renew(victim);
        }
        return QWidget::metaObject();
    }
};

TEST(ExportedTest, ARenewalFromInsideAFactoryIsRefusedAndOneOutsideIsMade) {
    QWidget window;
    auto* victim = new QLabel(QStringLiteral("CPU"), &window);
    declaredaccess::setRole(victim, QAccessible::StaticText);
    // Qt's own interface for a label that declared a role: a renewal would drop it.
    QAccessibleInterface* walked = qtsOwnInterface(victim);
    ASSERT_NE(walked, nullptr);
    const QAccessible::Id walkedId = QAccessible::uniqueId(walked);
    const std::type_info& qtsKind = typeid(*walked);
    ASSERT_EQ(QAccessible::queryAccessibleInterface(victim), walked);
    EXPECT_FALSE(access::factoryRunning());

    auto* asked = new RenewsWhileAsked;
    asked->setParent(&window);
    asked->victim = victim;
    ASSERT_NE(QAccessible::queryAccessibleInterface(asked), nullptr);
    ASSERT_TRUE(asked->renewedInside) << "no installed factory asked";
    EXPECT_EQ(QAccessible::accessibleInterface(walkedId), walked)
        << "the interface was dropped while a factory ran";
    EXPECT_FALSE(access::factoryRunning());

    access::renew(victim);
    EXPECT_EQ(QAccessible::accessibleInterface(walkedId), nullptr);
    QAccessibleInterface* renewed = QAccessible::queryAccessibleInterface(victim);
    ASSERT_NE(renewed, nullptr);
    EXPECT_NE(typeid(*renewed), qtsKind);
}

}  // namespace
}  // namespace corvane::testing
