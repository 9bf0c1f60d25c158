#pragma once
// Signing the site's update files: an Ed25519 key pair, and the detached signature that the
// program fetches beside an update file (its name + ".sig") and checks before storing it.

#include <QByteArray>

namespace update_signing {

struct KeyPair {
    QByteArray publicKey;  // 32 bytes
    QByteArray secretKey;  // 64 bytes
};

KeyPair MakeKeyPair();
// The 64-byte detached signature of data.
QByteArray Sign(const QByteArray& data, const QByteArray& secretKey);

}  // namespace update_signing
