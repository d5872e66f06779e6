#pragma once

// The device as the toolkit reports it: interface idiom, system name and
// version, model. Tests set them; a fresh instance is a phone on "12.0".

#include <string>

namespace ui {

enum class UserInterfaceIdiom { Unspecified = -1, Phone = 0, Pad = 1 };

class Device {
public:
    static Device& current();

    UserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    void setUserInterfaceIdiom(UserInterfaceIdiom i) { idiom_ = i; }
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string v) { systemVersion_ = std::move(v); }
    // The major version as a number ("12.4" -> 12).
    int systemMajorVersion() const;
    // Compares versions part by part ("12.10" > "12.9").
    bool systemVersionAtLeast(const std::string& version) const;
    const std::string& systemName() const { return systemName_; }
    void setSystemName(std::string n) { systemName_ = std::move(n); }
    const std::string& model() const { return model_; }
    void setModel(std::string m) { model_ = std::move(m); }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

private:
    UserInterfaceIdiom idiom_ = UserInterfaceIdiom::Phone;
    std::string systemVersion_ = "12.0";
    std::string systemName_ = "iOS";
    std::string model_ = "iPhone";
    std::string name_ = "Lumenhall Device";
};

}  // namespace ui
