#pragma once
// Update files are program code fetched over plain HTTP: one is stored only when its detached
// Ed25519 signature (the file's name + ".sig" on the site) checks out against the site's public
// key. The key is the build's default, or the environment variable JOYPARLOR_UPDATE_KEY when it
// is set: 64 hexadecimal digits. Without a valid key no update file is accepted.

#include <QByteArray>

// The 32 bytes of the public key, or empty when none (or a malformed one) is configured.
QByteArray UpdatePublicKey();

// Whether signature is a valid 64-byte Ed25519 signature of data by publicKey.
bool IsSignedBy(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey);
