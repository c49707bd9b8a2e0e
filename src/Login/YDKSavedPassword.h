// The remembered password as the settings file keeps it: AES-256 under a random key of this
// installation, stored as a marked Base64 text. Unmarked texts are passwords saved in plain
// text by earlier versions and read as they are.
#pragma once

#include <QString>

namespace YDKSavedPassword {

// The stored form of the password; empty for an empty password or when the key cannot be
// made. Creates the key file (owner-only) on first use.
QString seal(const QString &password, const QString &keyFile);
// The password of a stored text; empty when the key file is missing or does not fit.
QString open(const QString &stored, const QString &keyFile);
bool isSealed(const QString &stored);

} // namespace YDKSavedPassword
