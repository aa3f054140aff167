/*
 * Converts the tray's structured values between Qt types and their D-Bus form. Images pass through
 * SniIconPixmap, which holds pixels as raw big-endian bytes, and each struct has a pair of stream
 * operators that QtDBus calls when a message is written or read. registerNotifierTypes has to run
 * before QtDBus can find those operators. A D-Bus structure carries no field names, so the two
 * operators of a pair must handle the same fields in the same order.
 */
#include "corvane/shell/tray/NotifierTypes.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QtEndian>

namespace corvane {

// Packs the pixels row after row without gaps, each as the bytes A, R, G, B whatever the machine's
// byte order: 0x80FF0000 becomes 80 FF 00 00. A null image gives zero sizes and no bytes.
SniIconPixmap SniIconPixmap::fromImage(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    SniIconPixmap pixmap;
    pixmap.width = argb.width();
    pixmap.height = argb.height();
    // Widening before the multiplication keeps the product out of int arithmetic; a 22 by 22
    // picture takes 1936 bytes.
    pixmap.bytes.resize(qsizetype(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.bytes.data());
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            *out++ = qToBigEndian<quint32>(line[x]);
        }
    }
    return pixmap;
}

// Reverses fromImage. The size check comes first because the loop reads width * height pixels
// unchecked: a 2 by 2 picture needs exactly 16 bytes, and any other count, or a size of zero or
// less, gives a null image.
QImage SniIconPixmap::toImage() const {
    if (width <= 0 || height <= 0 || bytes.size() != qsizetype(width) * height * 4) {
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32);
    const auto* in = reinterpret_cast<const quint32*>(bytes.constData());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qFromBigEndian<quint32>(*in++);
        }
    }
    return image;
}

void registerNotifierTypes() {
    // The static's initializer runs on the first call only, so later calls register nothing again.
    static const bool once = [] {
        qDBusRegisterMetaType<SniIconPixmap>();
        qDBusRegisterMetaType<SniIconPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuItem>();
        qDBusRegisterMetaType<DBusMenuItemList>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        // Slots and signals name the lists by their aliases, which QtDBus looks up by name.
        qRegisterMetaType<SniIconPixmapList>("corvane::SniIconPixmapList");
        qRegisterMetaType<DBusMenuItemList>("corvane::DBusMenuItemList");
        qRegisterMetaType<DBusMenuItemKeysList>("corvane::DBusMenuItemKeysList");
        qRegisterMetaType<DBusMenuEventList>("corvane::DBusMenuEventList");
        return true;
    }();
    (void)once;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniIconPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.bytes;
    argument.endStructure();
    return argument;
}

// Takes sizes and bytes as they arrive; whether they agree is checked in toImage.
const QDBusArgument& operator>>(const QDBusArgument& argument, SniIconPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.bytes;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& tip) {
    argument.beginStructure();
    argument << tip.iconName << tip.icon << tip.title << tip.description;
    argument.endStructure();
    return argument;
}

// The icon list is read element by element through the SniIconPixmap operator above.
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& tip) {
    argument.beginStructure();
    argument >> tip.iconName >> tip.icon >> tip.title >> tip.description;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

// Recursive through QtDBus: marshalling each wrapped child calls this operator again, down to
// entries without children, which write an empty array.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is given up front so that an empty array still has its signature.
    argument.beginArray(qMetaTypeId<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        // A D-Bus signature cannot refer to itself, so a child is wrapped in a variant, which
        // brings its own signature.
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // The target may be reused; without this, children from an earlier read would stay in front of
    // the new ones.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant variant;
        argument >> variant;
        const QVariant value = variant.variant();
        DBusMenuLayoutItem child;
        // A structure inside a variant that came over the bus is still an unread QDBusArgument, so
        // it is streamed out here, which recurses into its own children. A variant filled within
        // the process can hold the finished struct instead.
        if (value.canConvert<QDBusArgument>()) {
            value.value<QDBusArgument>() >> child;
        } else {
            // A variant holding some other type yields a default item, with id 0 and no children,
            // and it is still appended.
            child = value.value<DBusMenuLayoutItem>();
        }
        item.children.append(child);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys) {
    argument.beginStructure();
    argument << keys.id << keys.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys) {
    argument.beginStructure();
    argument >> keys.id >> keys.properties;
    argument.endStructure();
    return argument;
}

// As a QDBusVariant, the data keeps the signature's "v" whatever type it holds.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

}  // namespace corvane
