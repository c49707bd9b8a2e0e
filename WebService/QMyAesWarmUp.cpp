#include "QMyAesWarmUp.h"

#include <QtCrypto>

QMyAesWarmUp::QMyAesWarmUp()
    : m_thread([] {
        // A cipher set up with a key, as the first real one is: the providers are loaded and
        // initialised, and the cipher's implementation is looked up once. Callers that come
        // meanwhile wait for the providers inside QCA.
        if (QCA::isSupported("aes256-cbc-pkcs7"))
            QCA::Cipher(QStringLiteral("aes256"), QCA::Cipher::CBC, QCA::Cipher::PKCS7, QCA::Decode,
                QCA::SymmetricKey(QByteArray(32, '\0')), QCA::InitializationVector(QByteArray(16, '\0')));
    })
{
}

QMyAesWarmUp::~QMyAesWarmUp()
{
    m_thread.join();
}
