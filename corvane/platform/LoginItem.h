#pragma once

#include <QString>

namespace corvane {

/// Whether the application starts when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;

    /// True when the application is registered to start at login.
    virtual bool isEnabled() const = 0;
    /// Registers (true) or unregisters (false) the application. False when that failed.
    virtual bool setEnabled(bool enabled) = 0;
};

/// The Linux login item: an XDG autostart desktop file ("corvane.desktop" in the autostart folder
/// of the XDG config folder) that runs the application's executable.
class AutostartLoginItem final : public LoginItem {
public:
    explicit AutostartLoginItem(QString desktopFile = defaultPath(),
                                QString executable = defaultExecutable());

    static QString defaultPath();
    /// The running executable's path.
    static QString defaultExecutable();

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

    /// `argument` as one argument of an Exec key: quoted, with the characters that quoting
    /// reserves escaped, "%" doubled, and then escaped as a desktop-entry string value.
    static QString quotedExecArgument(const QString& argument);

    QString path() const { return path_; }

private:
    /// The desktop entry that starts `executable`.
    static QByteArray desktopEntry(const QString& executable);

    QString path_;
    QString executable_;
};

}  // namespace corvane
