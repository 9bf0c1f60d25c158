/*
 * Turns the configured hexadecimal key into raw bytes and checks detached signatures with
 * libsodium. An empty result of UpdatePublicKey makes every IsSignedBy call false through its size
 * check.
 */
#include "services/update_signature.h"

#include <sodium.h>

QByteArray UpdatePublicKey() {
    const QByteArray fromEnvironment = qgetenv("JOYPARLOR_UPDATE_KEY");
    const QByteArray hex =
        (fromEnvironment.isEmpty() ? QByteArray(JOYPARLOR_DEFAULT_UPDATE_KEY) : fromEnvironment)
            .trimmed();
    QByteArray key(crypto_sign_PUBLICKEYBYTES, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Any non-hexadecimal character stops the parse, so a short key fails the length test and
    // trailing text fails the end test; either gives the empty key.
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(key.data()), key.size(), hex.constData(),
                       hex.size(), nullptr, &length, &end) != 0 ||
        length != crypto_sign_PUBLICKEYBYTES || end != hex.constData() + hex.size())
        return {};
    return key;
}

bool IsSignedBy(const QByteArray& data, const QByteArray& signature, const QByteArray& publicKey) {
    // Wrong sizes are refused before libsodium sees the buffers.
    if (sodium_init() < 0 || signature.size() != crypto_sign_BYTES ||
        publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(signature.constData()),
               reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}
