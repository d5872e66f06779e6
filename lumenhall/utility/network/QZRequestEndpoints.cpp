#include "utility/network/QZRequestEndpoints.h"

#include "utility/network/QZRequestClassRegistry.h"
#include "utility/projectInfo/QZProjectInfo.h"

namespace {

// clang-format off
#define QZ_ENDPOINT_ROW(Class, path, method, base, send) Class::kEndpoint,
constexpr QZEndpointInfo kEndpoints[] = {QZ_ENDPOINT_TABLE(QZ_ENDPOINT_ROW)};
#undef QZ_ENDPOINT_ROW
// clang-format on

}  // namespace

std::string QZEndpointRequest::baseURLString() const {
    auto& info = QZProjectInfo::sharedInstance();
    switch (info_.base) {
        case QZEndpointBase::Directory:
            return info.serverURL();
        case QZEndpointBase::Push:
            return info.serverPushURL();
        case QZEndpointBase::App:
            break;
    }
    return info.serverAppURL();
}

std::span<const QZEndpointInfo> QZEndpointClasses() { return kEndpoints; }

void QZRegisterEndpointClasses(QZRequestClassRegistry& registry) {
#define QZ_REGISTER_ENDPOINT(Class, path, method, base, send) registry.registerClass<Class>(#Class);
    QZ_ENDPOINT_TABLE(QZ_REGISTER_ENDPOINT)
#undef QZ_REGISTER_ENDPOINT
}
