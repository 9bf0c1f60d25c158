/*
 * Signs update files with libsodium's Ed25519: MakeKeyPair creates a new key pair and Sign makes a
 * detached signature with a secret key. Both call initialise first, since libsodium must be set up
 * before use.
 */
#include "tools/update/update_signing.h"

#include <sodium.h>

#include <stdexcept>

namespace update_signing {

namespace {

unsigned char* bytes(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}

const unsigned char* bytes(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

void initialise() {
    // sodium_init returns 1 when already set up, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

KeyPair MakeKeyPair() {
    initialise();
    KeyPair pair{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'),
                 QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    crypto_sign_keypair(bytes(pair.publicKey), bytes(pair.secretKey));
    return pair;
}

QByteArray Sign(const QByteArray& data, const QByteArray& secretKey) {
    initialise();
    // A key of the wrong length, such as a hex file that decodes short, is refused before
    // libsodium reads 64 bytes from it.
    if (secretKey.size() != crypto_sign_SECRETKEYBYTES)
        throw std::invalid_argument("a secret key has 64 bytes");
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(bytes(signature), nullptr, bytes(data), data.size(), bytes(secretKey));
    return signature;
}

}  // namespace update_signing
