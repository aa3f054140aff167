#pragma once

class QObject;

namespace corvane::access {

/// The rule every interface the application exports obeys. Each derives from `Exported`, so that
/// one made only to learn which kind wins can be dropped unregistered. A control given an export
/// after its interface was made (a role, a state, a menu, a place in view) calls `renew`, so that
/// the next question gets the interface that wins. Never from inside a factory, while Qt asks for
/// an interface and assistive technology may be walking the tree through the one `renew` drops:
/// there `renew` refuses (see below).
class Exported {
public:
    virtual ~Exported() = default;
};

/// After `object` was given an export: drops the interface assistive technology has for it when
/// the installed factories would now give another kind (Qt's own, made before, or a lesser
/// export's), so that the next question gets the one that wins. An interface of the winning kind
/// stays, with its identity. Nothing before the factories are installed, and nothing while one of
/// them runs (`factoryRunning`): a debug build says so on the log.
void renew(QObject* object);

}  // namespace corvane::access
