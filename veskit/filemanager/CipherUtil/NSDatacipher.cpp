/*
 * Both directions fetch the container IV from QZCipherKeySettings and hand the whole buffer, with
 * the given key, to the shared QZCryptUtil, so reading back needs the same key and IV used for
 * writing.
 */
#include "veskit/filemanager/CipherUtil/NSDatacipher.h"

#include "veskit/filemanager/CipherUtil/QZCipherKeySettings.h"
#include "veskit/filemanager/CipherUtil/QZCryptUtil.h"

namespace veskit {

std::optional<foundation::Data> NSDatacipher::EncryptWithKey(std::string_view key, const foundation::Data& data) {
    QZCryptUtil::IV iv = QZCipherKeySettings::containerIV();
    return QZCryptUtil::shared().AES128EncryptWithKey(key, iv, data);
}

std::optional<foundation::Data> NSDatacipher::DecryptWithKey(std::string_view key, const foundation::Data& data) {
    QZCryptUtil::IV iv = QZCipherKeySettings::containerIV();
    return QZCryptUtil::shared().AES128DecryptWithKey(key, iv, data);
}

}  // namespace veskit
